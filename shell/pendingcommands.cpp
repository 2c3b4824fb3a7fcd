// Commands whose features are built later: each is routed from its controls
// already and does nothing yet.
#include "shell/commands.h"

void ExportSelectedSubject() { commandReached(QStringLiteral("ExportSelectedSubject")); }  // export to a user folder
void ImportFilesForSelectedSubject() { commandReached(QStringLiteral("ImportFilesForSelectedSubject")); }  // import from a user folder
void CopySubjectToCurrentVolume() { commandReached(QStringLiteral("CopySubjectToCurrentVolume")); }  // archived subject copied back
void ExportAllResults() { commandReached(QStringLiteral("ExportAllResults")); }  // export of every result
void ImportFilesForAllResults() { commandReached(QStringLiteral("ImportFilesForAllResults")); }  // import for every result
void ViewVolumes() { commandReached(QStringLiteral("ViewVolumes")); }  // volume window
void ArchiveCurrentVolume() { commandReached(QStringLiteral("ArchiveCurrentVolume")); }  // archiver
