// fsaux: small file utilities the organizer calls from its files panel and the
// wiki library: ask a name and create a folder, ask a name and create an empty
// memo, delete a folder tree. A plain C interface, so that either side may be
// rebuilt alone; texts cross it as NUL-terminated UTF-16, and each side frees
// only what it allocated.
#pragma once

#ifndef __cplusplus
#include <stdbool.h>
#include <uchar.h>
#endif

#if defined(FSAUX_BUILDING)
#define FSAUX_API __attribute__((visibility("default")))
#else
#define FSAUX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// How the library talks to the user: the host's own input box and message box,
// so that its windows look like the host's and its tests can answer them.
typedef struct fsaux_Host {
  void* context;
  // Asks for a text. Writes at most capacity - 1 characters and a NUL into
  // answer and returns the full length of the text typed (which may exceed
  // what fitted), or -1 when the user cancelled.
  int (*askText)(void* context, void* owner, const char16_t* caption, const char16_t* prompt,
                 const char16_t* initial, char16_t* answer, int capacity);
  // Shows a message to the user and waits until it is acknowledged.
  void (*showMessage)(void* context, void* owner, const char16_t* text);
} fsaux_Host;

// Puts the host's dialogs in place (copied); NULL removes them. Without a host
// the library cannot ask, and the two asking calls do nothing.
FSAUX_API void fsaux_SetHost(const fsaux_Host* host);

// Asks a folder name and creates that folder in the given folder. Returns 1
// when a folder was created, 0 otherwise (cancelled, refused, failed; the
// user was told why).
FSAUX_API int fsaux_CreateFolder(void* owner, const char16_t* folder);

// Asks a memo name and creates the empty file "<name>.txt" in the given folder.
// Returns 1 when the memo was created, 0 otherwise.
FSAUX_API int fsaux_NewMemo(void* owner, const char16_t* folder);

// Deletes a folder with everything in it. Symbolic links are removed, never
// followed; folders on another mounted file system are left alone (the tree
// is then not gone). A path that is not a folder is removed as one entry.
// True when nothing is left at the path.
FSAUX_API bool DelDir(const char16_t* path);

#ifdef __cplusplus
}
#endif
