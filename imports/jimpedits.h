#pragma once
// The comparisons behind the bulk edits and the statistics recount, as plain
// code: values compared trimmed and in upper case, the first category (in
// table order) contained in a job title, single-precision percentages.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace jimp {

// A value as the bulk edits compare it: trimmed, upper case.
QString listKey(const QVariant &value);

// Finds, for a job title, the first category in table order that occurs in it.
// Every title is scanned once whatever the number of categories (a keyword
// automaton); an empty category never matches.
class CategoryMatcher {
public:
    explicit CategoryMatcher(const QStringList &categoriesInOrder);
    // Index of the first matching category, or -1.
    int firstIn(const QString &title) const;

private:
    struct Node {
        std::map<char16_t, int> next;
        int fail = 0;
        int best = -1; // smallest category index ending here or on a suffix
    };
    int step(int state, char16_t c) const;
    std::vector<Node> m_nodes;
};

// count / total * 100 in single precision; 0 when there are no rows at all.
float percentageOf(int count, int total);

// The Yes/No question asked before the recount and the reasons update.
QString statisticsQuestion();

inline constexpr const char *kNewEntry = "*** NEW ENTRY, EDIT ME ***";

} // namespace jimp
