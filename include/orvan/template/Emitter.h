/// @file
/// Emitters and their receivers.
///
/// An Emitter announces events to objects that it does not know: receivers
/// attach to it, and each message that it emits is handed to every receiver
/// attached at that moment, in order of attachment, on the emitting thread.
///
/// ```cpp
/// class Saved : public Emitter::IMessage { ... };
/// document->emit(new Saved(path));   // the emitter takes the message
///
/// void Watcher::onReceive(Emitter* from, Emitter::IMessage* message) {
///   ...                               // use it, here or on another thread
///   if (message) message->release();  // once per receiver, when done
/// }
/// ```
///
/// Ownership: a message is created with `new` and handed to `emit`. With no
/// receiver, or while the emitter is muted, `emit` deletes it at once. Otherwise
/// every receiver that got it calls `release` exactly once; the last release
/// deletes it. Receivers are not owned: a receiver must detach itself (or be
/// detached) before it is destroyed.
///
/// Threads: attach, detach and emit may be called from any thread. The receiver
/// list is locked only to copy it, so a receiver detached while a message is
/// being delivered may still receive that message, and one attached meanwhile
/// does not. The attach and detach notifications run under the emitter's lock,
/// which is re-entrant: they may use the same emitter on the same thread, but
/// must not wait for another thread that uses it.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

#include <atomic>
#include <cstdint>
#include <list>

namespace Orvan {
namespace Core {

/// Hands messages to the receivers attached to it.
class ORVAN_API Emitter {
 public:
  /// Base of every message. Polymorphic, so that the last release deletes the
  /// derived object.
  class ORVAN_API IMessage {
   public:
    /// Not yet shared: `receiverCount` 0.
    IMessage();
    /// Runs the derived destructors; called by the last release.
    virtual ~IMessage();
    IMessage(const IMessage&) = delete;
    IMessage& operator=(const IMessage&) = delete;

    /// Gives up one receiver's share of the message, from any thread; the
    /// share that brings `receiverCount` to zero deletes the message. A
    /// message that was never shared (count 0) is deleted by its release.
    void release();

    /// Shares not yet released; set by `emit` to the number of receivers the
    /// message is handed to, before the first of them gets it.
    std::atomic<std::int32_t> receiverCount;
  };

  /// Interface of the objects that receive an emitter's messages.
  class ORVAN_API IReceiver {
   public:
    /// Runs the derived destructors; the receiver must be detached by then.
    virtual ~IReceiver();

    /// Called by `attach` once this receiver is in the emitter's list.
    virtual void onAttached(Emitter* emitter);
    /// A message emitted by `emitter`, possibly null. A receiver that gets a
    /// message which is not null releases it once, when done with it.
    virtual void onReceive(Emitter* emitter, IMessage* message) = 0;
    /// Called by `detach` (also during the emitter's destruction) once this
    /// receiver has left the emitter's list.
    virtual void onDetached(Emitter* emitter);
  };

  /// No receivers, not muted.
  Emitter();

  /// Called by `attach` after the receiver has joined the list, before the
  /// receiver's own notification; does nothing here.
  virtual void onAttach(IReceiver* receiver);
  /// Called by `detach` after the receiver has left the list, before the
  /// receiver's own notification; does nothing here.
  virtual void onDetach(IReceiver* receiver);

  /// Detaches every receiver, first attached first, so that each gets its
  /// onDetached. The derived part is gone by then: only Emitter::onDetach runs.
  virtual ~Emitter();

  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  /// Adds a receiver at the end of the list and notifies both sides. A receiver
  /// attached twice receives every message twice and needs two detaches.
  void attach(IReceiver* receiver);

  /// Removes the first entry of the receiver and notifies both sides. Throws
  /// ExceptionCore "receiver not attached", changing nothing, when it is not in
  /// the list.
  void detach(IReceiver* receiver);

  /// Detaches every receiver, first attached first, each as `detach` does. A
  /// derived emitter calls it while it is whole, so that its onDetach runs.
  void detachAll();

  /// Hands the message, which may be null, to the receivers attached now; the
  /// emitter takes ownership (see the header comment).
  void emit(IMessage* message);

  /// While muted, emitted messages are deleted instead of delivered.
  void setMuted(bool mute) { muted.store(mute, std::memory_order_relaxed); }
  /// Whether the emitter is muted (off at construction).
  bool isMuted() const { return muted.load(std::memory_order_relaxed); }

  /// The number of entries in the receiver list.
  std::size_t getReceiverCount() const;

 private:
  /// In order of attachment; guarded by `mutex`.
  std::list<IReceiver*> receivers;
  std::atomic<bool> muted;
  mutable Mutex mutex;
};

}  // namespace Core
}  // namespace Orvan
