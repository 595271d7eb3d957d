/*
 * Implements the comparison helpers used by the bulk edits and the recount. CategoryMatcher builds
 * a keyword trie from the categories in table order and stores in each node the smallest category
 * index that ends there. It then links each node to its longest proper suffix that is also in the
 * trie. firstIn walks a title once through step, following these links on a mismatch, and keeps
 * the smallest index seen anywhere in the title.
 */
#include "imports/jimpedits.h"

#include "imports/jimprules.h"

#include <algorithm>
#include <deque>

namespace jimp {

QString listKey(const QVariant &value)
{
    // For example, "  tx " becomes "TX".
    return trimText(value.toString()).toUpper();
}

CategoryMatcher::CategoryMatcher(const QStringList &categoriesInOrder)
{
    // Node 0 is the root; the failure links of its children point back to it.
    m_nodes.emplace_back();
    for (int index = 0; index < categoriesInOrder.size(); ++index) {
        const QString &category = categoriesInOrder[index];
        if (category.isEmpty())
            continue;
        int state = 0;
        for (QChar c : category) {
            auto found = m_nodes[state].next.find(c.unicode());
            if (found == m_nodes[state].next.end()) {
                m_nodes.emplace_back();
                const int created = int(m_nodes.size()) - 1;
                m_nodes[state].next.emplace(c.unicode(), created);
                state = created;
            } else {
                state = found->second;
            }
        }
        // When the same category appears twice, the earlier index stays.
        if (m_nodes[state].best < 0)
            m_nodes[state].best = index;
    }
    // Failure links, breadth first; each node also learns the best category
    // that ends on one of its suffixes.
    std::deque<int> queue;
    for (const auto &[c, child] : m_nodes[0].next) {
        m_nodes[child].fail = 0;
        queue.push_back(child);
    }
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        // The queue is breadth first, so the failure node, being shallower, is already final and
        // its best already covers its own suffixes.
        const int fallback = m_nodes[m_nodes[node].fail].best;
        if (fallback >= 0 && (m_nodes[node].best < 0 || fallback < m_nodes[node].best))
            m_nodes[node].best = fallback;
        for (const auto &[c, child] : m_nodes[node].next) {
            m_nodes[child].fail = step(m_nodes[node].fail, c);
            queue.push_back(child);
        }
    }
}

int CategoryMatcher::step(int state, char16_t c) const
{
    // Follows failure links until some node has a transition on c; if even the root has none, the
    // walk restarts at the root.
    for (;;) {
        auto found = m_nodes[state].next.find(c);
        if (found != m_nodes[state].next.end())
            return found->second;
        if (state == 0)
            return 0;
        state = m_nodes[state].fail;
    }
}

int CategoryMatcher::firstIn(const QString &title) const
{
    int best = -1;
    int state = 0;
    for (QChar c : title) {
        state = step(state, c.unicode());
        const int here = m_nodes[state].best;
        // The smallest index over the whole title wins, not the earliest match in the title. With
        // categories ["ENGINEER", "SOFT"], "SOFTWARE ENGINEER" matches SOFT first, but the result
        // is 0.
        if (here >= 0 && (best < 0 || here < best))
            best = here;
    }
    return best;
}

float percentageOf(int count, int total)
{
    // A total of zero or less returns 0 and avoids dividing by zero.
    if (total <= 0)
        return 0.0f;
    return float(count) / float(total) * 100.0f;
}

QString statisticsQuestion()
{
    return QStringLiteral(
        "Depending on your data, this could take a while.  With 62,899 records in the Job Search "
        "Database,and\n"
        "721 Records in the Job Title Stats database, on a PII, 700MHz computer it took about 14 minutes.\n"
        "If started DO NOT use the computer for ANYTHING until it's done, database corruption could occur.\n"
        "CONTINUE??");
}

} // namespace jimp
