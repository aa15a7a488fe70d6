#include "platform/Pelko/DeliveryEndTask.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <utility>
#include <vector>

namespace Pelko {

namespace {

// Queued tasks in the order first queued; a task that leaves while the
// queue runs leaves a hole.
// Never destroyed: a task may leave it during the exit. Made in static
// storage, so that the first delivery allocates nothing.
using Queue = std::vector<DeliveryEndTask*>;
Queue& queue() {
   alignas(Queue) static unsigned char storage[sizeof(Queue)];
   static auto* const q = new (storage) Queue;
   return *q;
}
bool running = false;
std::size_t depth = 0;

}  // namespace

bool delivering() {
   return depth > 0;
}

OneDelivery::OneDelivery() : exceptions_(std::uncaught_exceptions()) {
   DeliveryEndQueue::deliveryBegins();
}

OneDelivery::~OneDelivery() noexcept(false) {
   DeliveryEndQueue::deliveryEnds(std::uncaught_exceptions() > exceptions_);
}

void DeliveryEndQueue::deliveryBegins() {
   ++depth;
}

DeliveryEndTask::~DeliveryEndTask() {
   if (queued_) DeliveryEndQueue::remove(this);
}

bool DeliveryEndTask::deliveryEndAsked() {
   if (!delivering() && !running) return false;
   if (!queued_) {
      queued_ = true;
      queue().push_back(this);
   }
   return true;
}

void DeliveryEndQueue::remove(DeliveryEndTask* task) {
   auto& q = queue();
   auto const it = std::find(q.begin(), q.end(), task);
   if (it != q.end()) *it = nullptr;
   task->queued_ = false;
}

void DeliveryEndQueue::deliveryEnds(bool unwinding) {
   if (--depth > 0 || running) return;
   if (unwinding)
      abandon();
   else
      run();
}

void DeliveryEndQueue::run() {
   auto& q = queue();
   if (q.empty()) return;
   running = true;
   try {
      // Each task runs outside the queue: it may queue itself again.
      for (std::size_t i = 0; i < q.size(); ++i) {
         DeliveryEndTask* const task = std::exchange(q[i], nullptr);
         if (!task) continue;
         task->queued_ = false;
         task->onDeliveryEnd();
      }
   } catch (...) {
      running = false;
      abandon();
      throw;
   }
   q.clear();
   running = false;
}

void DeliveryEndQueue::abandon() {
   auto const tasks = std::move(queue());
   queue().clear();
   for (auto* task : tasks) {
      if (!task) continue;
      task->queued_ = false;
      task->onDeliveryAbandoned();
   }
}

}  // namespace Pelko
