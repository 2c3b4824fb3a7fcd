// The Volumes window opened by its command, for the tests of what it shows.
#pragma once

#include "scripteddialogs.h"
#include "shell/commands.h"
#include "volumes/formvolumes.h"

#include <functional>

namespace qvo::test {

// Opens the window through View volumes; script acts in it, then it closes.
inline void withVolumesWindow(ScriptedDialogs& dialogs, const std::function<void(TFormVolumes&)>& script) {
  dialogs.answerForm([&](QObject* form) {
    auto* w = qobject_cast<TFormVolumes*>(form);
    if (w == nullptr) return 0;
    w->show();
    script(*w);
    w->close();
    return 0;
  });
  ViewVolumes();
}

}  // namespace qvo::test
