// Keeps the toolbar's base lights following the disks while the organizer
// runs: they are set again whenever the mount table changes (a disk mounted,
// unmounted, mounted again read-only) and whenever a base folder appears or
// goes, which a drive named in the drives file or a folder removed by hand
// does without any mount. Folders are looked at every few seconds, by their
// presence only: nothing is written to a base until something changed.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

class BaseLightsWatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kPresenceCheckMs = 3000;

  // show sets the lights from the disks as they are now.
  BaseLightsWatch(std::function<void()> show, QObject* parent = nullptr);

  // Sets the lights when a base folder appeared or went since the last look
  // (the timer's work).
  void checkPresence();
  const QTimer& timer() const { return timer_; }

 private:
  // Whether the common and the archive base can be reached now.
  static std::pair<bool, bool> presence();
  void showNow();

  std::function<void()> show_;
  QTimer timer_;
  std::pair<bool, bool> seen_;
};
