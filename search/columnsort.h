// Sorting the results by a click on a column title: which column is sorted,
// which way, and the order it gives to the fetched rows.
#pragma once

#include <QString>
#include <QStringList>

// The sort text of a results column ("volume ASC,num_ordre ASC" for the
// subject code, else the field followed by " ASC" or " DESC").
QString ResultsSortText(const QString& field, bool descending);

// The results columns whose texts are mostly whole numbers ("folio"): they
// sort as numbers (2 before 11), the other texts after them.
QStringList ResultsNumberTextFields();

// The grid's sorted column and its marker. A click on another column sorts it
// ascending; a click on the sorted column turns the marker round. Each search
// forgets the sorted column, so the first click after it sorts ascending.
class ColumnSort {
 public:
  // The click on the title of the column showing field; returns the sort text.
  QString Click(const QString& field);
  void Forget() { field_.clear(); }
  const QString& field() const { return field_; }
  bool descending() const { return descending_; }

 private:
  QString field_;
  bool descending_ = false;
};
