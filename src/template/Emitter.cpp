/*
 * Delivers messages from an emitter to its attached receivers and shares ownership of each message
 * among them. emit takes over the message, sets its count to the number of deliveries and hands it
 * to every receiver; each then owes one release, and the last one deletes it. The mutex guards the
 * receiver list, while delivery itself runs without it.
 */
#include <orvan/template/Emitter.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>

#include <vector>

namespace Orvan {
namespace Core {

Emitter::IMessage::IMessage() : receiverCount(0) {}

Emitter::IMessage::~IMessage() {}

// fetch_sub returns the count before the subtraction: with two receivers the first release sees 2
// and the second sees 1 and deletes.
void Emitter::IMessage::release() {
  // acq_rel: every receiver's use of the message happens before the delete.
  if (receiverCount.fetch_sub(1, std::memory_order_acq_rel) <= 1) delete this;
}

Emitter::IReceiver::~IReceiver() {}

void Emitter::IReceiver::onAttached(Emitter*) {}

void Emitter::IReceiver::onDetached(Emitter*) {}

Emitter::Emitter() : muted(false) {}

Emitter::~Emitter() { detachAll(); }

void Emitter::detachAll() {
  // detach locks the same mutex again, so the mutex must let its owning thread relock it.
  ThreadLock guard(mutex);
  while (!receivers.empty()) detach(receivers.front());
}

void Emitter::onAttach(IReceiver*) {}

void Emitter::onDetach(IReceiver*) {}

void Emitter::attach(IReceiver* receiver) {
  ThreadLock guard(mutex);
  // Duplicates are not filtered: a receiver attached twice gets each message twice, owes two
  // releases and needs two detach calls.
  receivers.push_back(receiver);
  onAttach(receiver);
  receiver->onAttached(this);
}

void Emitter::detach(IReceiver* receiver) {
  ThreadLock guard(mutex);
  for (auto entry = receivers.begin(); entry != receivers.end(); ++entry) {
    if (*entry != receiver) continue;
    // Erasing invalidates the iterator, so the loop must not go on. The hooks run after the
    // removal, still under the lock.
    receivers.erase(entry);
    onDetach(receiver);
    receiver->onDetached(this);
    return;
  }
  ORVAN_THROW(ExceptionCore, "receiver not attached", "Orvan::Core::Emitter::detach");
}

void Emitter::emit(IMessage* message) {
  if (muted.load(std::memory_order_relaxed)) {
    // emit owns the message from the call on, so one that nobody will receive is deleted here.
    delete message;
    return;
  }
  std::vector<IReceiver*> copy;
  {
    ThreadLock guard(mutex);
    // Delivery uses this snapshot, so a receiver may attach or detach during onReceive without
    // disturbing the loop; such changes count from the next emit.
    copy.assign(receivers.begin(), receivers.end());
  }
  if (!message) {
    // A null message is a bare signal: receivers are still called, but there is nothing to count
    // or release.
    for (IReceiver* receiver : copy) receiver->onReceive(this, nullptr);
    return;
  }
  if (copy.empty()) {
    delete message;
    return;
  }
  // Every share is counted before the first receiver can release its own.
  message->receiverCount.store(static_cast<std::int32_t>(copy.size()), std::memory_order_relaxed);
  for (IReceiver* receiver : copy) receiver->onReceive(this, message);
}

std::size_t Emitter::getReceiverCount() const {
  ThreadLock guard(mutex);
  return receivers.size();
}

}  // namespace Core
}  // namespace Orvan
