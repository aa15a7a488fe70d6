#pragma once
// Work put off to the end of the delivery in progress. A subscriber that
// would redo the same work for every change of one reaction queues a task
// instead; when the outermost publish returns, every queued task runs once,
// in the order first queued. Tasks queued while the queue runs (by the
// deliveries the tasks make) run in the same pass.
namespace Pelko {

class DeliveryEndTask {
public:
   DeliveryEndTask() = default;
   DeliveryEndTask(DeliveryEndTask const&) = delete;
   DeliveryEndTask& operator=(DeliveryEndTask const&) = delete;
   // A task destroyed while queued leaves the queue.
   virtual ~DeliveryEndTask();

   // Queues the task for the end of the outermost delivery; false when no
   // delivery is in progress, and the caller does the work now.
   bool deliveryEndAsked();
   bool queued() const { return queued_; }

protected:
   virtual void onDeliveryEnd() = 0;
   // An exception left the outermost delivery (or an earlier task): the
   // task does not run.
   virtual void onDeliveryAbandoned() {}

private:
   friend class DeliveryEndQueue;
   bool queued_ = false;
};

// A task that calls its owner back: `run` at the end of the delivery,
// `abandon` when an exception leaves it.
template <class Owner, void (Owner::*run)(), void (Owner::*abandon)()>
class DeliveryEndCall final : public DeliveryEndTask {
public:
   explicit DeliveryEndCall(Owner& owner) : owner_(owner) {}

protected:
   void onDeliveryEnd() override { (owner_.*run)(); }
   void onDeliveryAbandoned() override { (owner_.*abandon)(); }

private:
   Owner& owner_;
};

// Whether a publish is delivering now.
bool delivering();

// Writes that make one change together: while the scope stands they are
// delivered inside one delivery, so the work their subscribers put off runs
// once, when the scope (or an outer delivery) ends, on what all of them
// wrote; none when an exception leaves it.
class OneDelivery {
public:
   OneDelivery();
   // The tasks run here may throw: the exception leaves the scope.
   ~OneDelivery() noexcept(false);
   OneDelivery(OneDelivery const&) = delete;
   OneDelivery& operator=(OneDelivery const&) = delete;

private:
   int exceptions_;
};

// The publisher's side: a delivery begins and ends; the outermost end runs
// the queue (or abandons it while an exception leaves).
class DeliveryEndQueue {
public:
   static void deliveryBegins();
   static void deliveryEnds(bool unwinding);

private:
   friend class DeliveryEndTask;
   static void run();
   static void abandon();
   static void remove(DeliveryEndTask* task);
};

}  // namespace Pelko
