// The work behind the six reference-list windows: add, rename and delete a
// value, re-read the list and find a value in it again, and what a rename
// makes re-read elsewhere. The catalogue refuses duplicates and deletes of
// values still in use, and carries renames into every row that uses them:
// nothing here checks usage itself.
#pragma once

#include "store/datamodule.h"

namespace qvo {

class ReferenceList {
 public:
  ReferenceList(TDataModule1& data, ReferenceTable table);

  ReferenceTable table() const { return table_; }
  // The table carries a security level (categories, organizations, special keywords).
  bool hasLevel() const;
  // The table has a second input, the meaning (extensions).
  bool hasMeaning() const;
  Statement& list() const { return *data_.listStatement(table_); }
  bool isEmpty() const { return !list().Active() || list().IsEmpty(); }
  ReferenceRow currentRow() const { return data_.currentListRow(table_); }

  // Enough to store: a name, a level where the table has one, a meaning
  // where it has one.
  bool complete(const ReferenceRow& values) const;

  // Each throws DbError when the catalogue refuses (a duplicate, a value in use).
  // Inserts the values, re-reads the list and moves to the new row.
  void add(const ReferenceRow& values);
  // Renames the current row's value (and sets its level or meaning),
  // re-reads the list and moves to the renamed row.
  void update(const ReferenceRow& values);
  // Deletes the current row's value and re-reads the list.
  void remove();

  // The list statement (and for organizations its twin) read again.
  void reread();
  // Moves the list to the row holding the key, compared as the catalogue
  // compares keys (letter case ignored). False when there is none.
  bool locate(const QString& key);
  // After a rename: the search results, when they hold rows, are read again so
  // that they show the new value; for places the task list is read again.
  void rereadUsers();

 private:
  TDataModule1& data_;
  ReferenceTable table_;
};

// The extensions window's pop-up menu: the current row's flag, or every
// row's. Each does nothing on an empty list; the list is read again after
// (and the row found again for a single one).
void SetExtensionIncluded(TDataModule1& data, bool include);
void SetAllExtensionsIncluded(TDataModule1& data, bool include);

}  // namespace qvo
