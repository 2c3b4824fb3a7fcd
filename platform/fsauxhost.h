// The file utilities of libfsaux ask and tell through the program's own
// dialogs service, so their input boxes look like the program's and tests
// answer them like any other.
#pragma once

namespace qvo {

// Gives libfsaux the program's input box and message box (captioned with the
// application title). Safe to call again.
void installFsauxHost();

}  // namespace qvo
