// Saving while another program holds the catalogue. The windows that save go
// through here, so that a held catalogue neither freezes the program nor costs
// what was typed: a statement waits only a moment inside SQLite, and between
// tries the event loop runs (the windows stay painted, timers fire; input waits
// until the save has ended), for about as long as a statement would otherwise
// wait. Then a box says the catalogue is in use and offers Retry and Cancel.
#pragma once

#include <functional>
#include <utility>

namespace qvo {

class Connection;

// Runs save on the GUI thread and returns true once it ran through. While
// another program holds the catalogue, save is run again every so often for
// about db's busy time, a wait cursor shown; then the box asks: Retry waits
// and tries again, Cancel returns false. A transaction save leaves open is
// rolled back before each wait (one opened before this call is left to its
// owner). Any other failure of save propagates. While the session ends
// nothing is asked: the wait ends with false.
[[nodiscard]] bool SaveWhileCatalogueHeld(Connection& db, const std::function<void()>& save);

// The same for the OK of a window that stays open when its save fails: any
// other failure is reported as the program reports an uncaught one (its
// error box, the open transaction rolled back) and false is returned.
// Never throws.
[[nodiscard]] bool SaveKeepingWindow(Connection& db, const std::function<void()>& save) noexcept;

// Told when a wait between tries starts (true) and ends (false); the program
// shows the wait cursor meanwhile.
void setCatalogueWaitShown(std::function<void(bool waiting)> shown);

// Sets a window's saveOnOK for the life of the object: its OK runs onOK,
// and false (a save that failed and was told) keeps the window open with
// everything typed still in it.
template <typename Form>
class SavedOnOK {
 public:
  SavedOnOK(Form& form, std::function<bool()> onOK) : form_(form) { form_.saveOnOK = std::move(onOK); }
  ~SavedOnOK() { form_.saveOnOK = nullptr; }
  SavedOnOK(const SavedOnOK&) = delete;
  SavedOnOK& operator=(const SavedOnOK&) = delete;

 private:
  Form& form_;
};

}  // namespace qvo
