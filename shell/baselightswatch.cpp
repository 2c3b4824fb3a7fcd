/*
 * Follows whether the common and archive bases can be reached, and calls show when that may have
 * changed. A mount-table change calls it at once. The timer calls it only when the pair of
 * presences differs from the pair seen_ recorded at the last call.
 */
#include "shell/baselightswatch.h"

#include "platform/drives.h"
#include "platform/services.h"
#include "store/config.h"

namespace {

// A base counts as reachable only when its path is set, its drive is in the mount table and the
// folder exists.
bool reachable(const QString& base) {
  return !base.isEmpty() && qvo::drivePresent(base, qvo::mountTable()) && qvo::directoryExists(base);
}

}  // namespace

BaseLightsWatch::BaseLightsWatch(std::function<void()> show, QObject* parent)
    : QObject(parent), show_(std::move(show)), seen_(presence()) {
  connect(&qvo::mountTable().watch(), &qvo::MountWatch::changed, this, &BaseLightsWatch::showNow);
  connect(&timer_, &QTimer::timeout, this, &BaseLightsWatch::checkPresence);
  timer_.start(kPresenceCheckMs);
}

std::pair<bool, bool> BaseLightsWatch::presence() {
  // Before the configuration exists, both bases count as absent.
  if (QvoConfig == nullptr) return {false, false};
  return {reachable(QvoConfig->commonBasePath), reachable(QvoConfig->archiveBasePath)};
}

void BaseLightsWatch::checkPresence() {
  if (presence() != seen_) showNow();
}

void BaseLightsWatch::showNow() {
  seen_ = presence();
  show_();
}
