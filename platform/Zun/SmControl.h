#pragma once
// How a generated reactive program runs: the scheduler and priority of its
// tasks, its binary trace handle, the name of the sink of its text traces,
// and whether it runs without tasks. The program keeps its own copy.
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/TaskScheduler.h"

namespace Zephlog {
class TraceHandle;
}

namespace Zun {

class SmControl {
public:
   // Values of the mode byte; any other value keeps the program's default,
   // which is to run with tasks.
   static constexpr Pelko::U8 synchronousMode = 1;
   static constexpr Pelko::U8 taskMode = 2;

   SmControl() = default;
   SmControl(Pelko::Ptr<Runa::TaskScheduler> scheduler, Zephlog::TraceHandle* zlHandle,
             Pelko::String debugHandlerName, Runa::TaskPriority taskPriority, Pelko::U8 mode)
       : scheduler_(std::move(scheduler)),
         zlHandle_(zlHandle),
         debugHandlerName_(std::move(debugHandlerName)),
         taskPriority_(taskPriority),
         mode_(mode) {}

   // Null: the program uses the process's scheduler.
   Pelko::Ptr<Runa::TaskScheduler> const& scheduler() const { return scheduler_; }
   void schedulerIs(Pelko::Ptr<Runa::TaskScheduler> scheduler) {
      scheduler_ = std::move(scheduler);
   }
   Zephlog::TraceHandle* zlHandle() const { return zlHandle_; }
   void zlHandleIs(Zephlog::TraceHandle* handle) { zlHandle_ = handle; }
   // Empty: the program's own sink.
   Pelko::String const& debugHandlerName() const { return debugHandlerName_; }
   void debugHandlerNameIs(Pelko::String name) { debugHandlerName_ = std::move(name); }
   Runa::TaskPriority taskPriority() const { return taskPriority_; }
   void taskPriorityIs(Runa::TaskPriority priority) { taskPriority_ = priority; }
   Pelko::U8 mode() const { return mode_; }
   void modeIs(Pelko::U8 mode) { mode_ = mode; }

   friend bool operator==(SmControl const&, SmControl const&) = default;

private:
   Pelko::Ptr<Runa::TaskScheduler> scheduler_;
   Zephlog::TraceHandle* zlHandle_ = nullptr;
   Pelko::String debugHandlerName_;
   Runa::TaskPriority taskPriority_ = 0;
   Pelko::U8 mode_ = 0;
};

}  // namespace Zun
