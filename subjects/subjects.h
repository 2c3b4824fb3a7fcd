// The shared operations on one subject's code, volume and folder. Those
// without an argument work on the selected result row: the current row of the
// search results (Recherche).
#pragma once

#include <QString>

// The text SubjectFolderPath gives for a subject without volume.
inline const QString kNoFolder = QStringLiteral("None");

// The subject folder of a subject, reloaded through Sujet: "None" when it has
// no volume (or no longer exists), else base + VVVV/VVVV-NN.
QString SubjectFolderPath(qint64 id);

// Gives a subject the next order number of the current volume and makes its
// subject and content folders under the common base (a failure to make them
// is not reported). Callers check first that the common base is writable.
void PlaceInCurrentVolume(qint64 id);

// The selected subject was made by the cataloguer ("Folder" or "File").
bool IsCatalogued();
// The given folder holds the selected subject's item: for a "Folder" subject
// a folder named after its main keywords, for a "File" subject a file of that
// name; false for any other source.
bool SourceHoldsSubjectItem(const QString& folder);
// The selected subject has no volume or belongs to the current volume.
bool IsInCurrentVolume();
// Before a command uses the selected subject's folder: "Subject has no folder !"
// for a subject without volume; for one of the current volume both bases must
// be present (each check shows its own warning); other volumes pass.
bool CheckSubjectBases();

// True when another subject (id other than excludedId; "-1" for a new one)
// matches the main keywords and year in the volume, all used as "like"
// patterns without regard to letter case; a subject without volume counts as
// one of the current volume. The matches stay open in Similar_Subjects.
bool SubjectExists(const QString& excludedId, const QString& volume, const QString& keywords, const QString& year);

// What the files panel shows for the selected subject.
struct SubjectFiles {
  QString folder;  // the folder to list; empty: the list is emptied
  QString label;   // the folder label when nothing is listed: "Not found" or empty
};
// The content folder when it exists, else the subject folder when it exists;
// nothing, labelled "Not found", when the subject has a volume but its folder
// is missing; nothing, unlabelled, for a subject without volume or no selection.
SubjectFiles ShowSubjectFiles();
