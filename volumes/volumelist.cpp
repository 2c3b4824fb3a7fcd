/*
 * Holds the handler run after volume rows change, reloads req_volumes when it is open, parses a
 * typed disk count, and stores it through req_update_volume.
 */
#include "volumes/volumelist.h"

#include "store/datamodule.h"

namespace qvo {

namespace {
std::function<void()> changedHandler;
}

void setVolumesChangedHandler(std::function<void()> handler) { changedHandler = std::move(handler); }

void VolumesChanged() {
  // A closed statement stays closed; only an open one is re-read.
  if (DataModule1 != nullptr && DataModule1->req_volumes->Active()) {
    DataModule1->req_volumes->Close();
    DataModule1->req_volumes->Open();
  }
  if (changedHandler) changedHandler();
}

bool readDisksNumber(const QString& text, int* number) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  // On failure *number is left as it was.
  if (ok) *number = n;
  return ok;
}

void UpdateVolumeDisks(int volume, int number) {
  Statement& u = *DataModule1->req_update_volume;
  u.ParamByName(QStringLiteral("vnb_disques")) = number;
  u.ParamByName(QStringLiteral("vvolume")) = volume;
  u.ExecSQL();
}

}  // namespace qvo
