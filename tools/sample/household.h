// What a family keeps: the reference lists and the kinds of subjects of the
// sample archive, and the word pools of the large benchmark catalogues.
#pragma once

#include <vector>

namespace qvo::sample {

struct LevelledName {
  const char* name;
  int sl;
};

enum class SubjectSource { User, Folder, File };

struct TaskTemplate {
  const char* text;  // at most 50 characters, as the task editor allows
  char importance;   // 'A' to 'D'
  const char* place;
  const char* objects;  // lines separated by CR LF
};

// One kind of subject, repeated within a volume. Texts may hold {M} (month),
// {Q} (quarter), {T} (school term), {Y} (the year) and {P} (the year before);
// file names may also hold {K} (the main keywords). A repeat comes from the
// first of {M}, {Q} or {T} in the keywords; without one the kind appears once.
struct SubjectTemplate {
  const char* keywords;
  const char* category;
  const char* author;
  const char* addressee;
  SubjectSource source;
  int count;  // per volume, for a repeated kind
  int level;  // the subject's own level; lowered to its lists' levels
  const char* box;  // nullptr: nothing on paper
  // Content folder entries, "Sub/name" inside a sub-folder, "Sub/" an empty
  // sub-folder. "File" subjects hold only their own file.
  std::vector<const char*> files;
  std::vector<const char*> extraKeywords;
  std::vector<const char*> urls;
  std::vector<const char*> notes;
  std::vector<TaskTemplate> tasks;
  unsigned volumes;  // bit 0: first volume, bit 1: second, bit 2: the current one
};

// A paper-only subject: catalogued without a folder.
struct PaperTemplate {
  const char* keywords;
  const char* category;
  const char* author;
  const char* addressee;
  int year;
  int level;
  const char* box;
  const char* extraKeywords;
};

const std::vector<LevelledName>& sampleCategories();
const std::vector<LevelledName>& sampleOrganizations();
const std::vector<LevelledName>& sampleSpecialKeywords();
const std::vector<const char*>& samplePlaces();
const std::vector<SubjectTemplate>& sampleSubjects();
const std::vector<PaperTemplate>& samplePapers();

extern const char* const kMonths[12];

// Word pools of the benchmark catalogues.
struct WordPools {
  std::vector<const char*> documents;   // "Invoice", "Statement"...
  std::vector<const char*> topics;      // "boiler repair", "car insurance"...
  std::vector<const char*> qualifiers;  // months, quarters, "final"...
  std::vector<const char*> extras;      // additional keyword lines
  std::vector<const char*> folders;     // sub-folder names inside subjects
  std::vector<const char*> extensions;  // with their dot
  std::vector<const char*> notes;       // note lines
  std::vector<const char*> tasks;       // task texts
  std::vector<const char*> organizationWords;
  std::vector<const char*> organizationKinds;
};
const WordPools& wordPools();

}  // namespace qvo::sample
