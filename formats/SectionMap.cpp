/*
 * Flattens the section table into sorted pieces of RVA space, each naming the lowest-index section
 * that holds it. ToFileOffset is then one binary search over the pieces.
 */
#include "formats/SectionMap.h"

#include <algorithm>
#include <set>

namespace orbvane {

SectionMap::SectionMap(const std::vector<SectionSpan>& sections) : sections_(sections)
{
    // Sweep over the section bounds, keeping the set of sections open at each point; the
    // smallest index open is the one that wins there.
    struct Bound {
        uint64_t at;
        bool opens;
        uint32_t section;
    };
    std::vector<Bound> bounds;
    bounds.reserve(sections.size() * 2);
    for (uint32_t i = 0; i < sections.size(); ++i) {
        const SectionSpan& s = sections[i];
        // Sections with no raw data hold no RVA.
        if (s.sizeOfRawData == 0)
            continue;
        bounds.push_back({s.virtualAddress, true, i});
        bounds.push_back({uint64_t(s.virtualAddress) + s.sizeOfRawData, false, i});
    }
    std::sort(bounds.begin(), bounds.end(), [](const Bound& a, const Bound& b) { return a.at < b.at; });

    std::multiset<uint32_t> open;
    size_t i = 0;
    while (i < bounds.size()) {
        uint64_t at = bounds[i].at;
        // All bounds at one point are applied before the winner is read, so the order of equal
        // points after sorting does not matter.
        for (; i < bounds.size() && bounds[i].at == at; ++i) {
            if (bounds[i].opens)
                open.insert(bounds[i].section);
            else
                open.erase(open.find(bounds[i].section));
        }
        uint32_t winner = open.empty() ? kNone : *open.begin();
        // Neighbouring pieces with the same winner merge: section 0 at [0x1000,0x3000) and section
        // 1 at [0x2000,0x5000) give pieces 0x1000→0, 0x3000→1 and 0x5000→none.
        if (pieces_.empty() || pieces_.back().section != winner)
            pieces_.push_back({at, winner});
    }
}

uint32_t SectionMap::ToFileOffset(uint32_t rva, size_t lastSection) const
{
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), uint64_t(rva),
                                  [](uint64_t value, const Piece& p) { return value < p.start; });
    if (after == pieces_.begin())
        return 0;
    uint32_t section = std::prev(after)->section;
    // The winner is the lowest index holding rva, so a winner above lastSection means no allowed
    // section holds it.
    if (section == kNone || section > lastSection)
        return 0;
    const SectionSpan& s = sections_[section];
    return rva - s.virtualAddress + s.pointerToRawData;
}

}  // namespace orbvane
