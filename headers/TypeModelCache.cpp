/*
 * Turns a type model into a byte string and back, and notes the files a run read so that a stale
 * cache can be told apart. WriteTypeModelCache first has Plan order every record and type
 * reachable from the top-level records, so that each is written after what it refers to. It then
 * writes the key, the noted files, record kinds, types, record bodies with their layouts, and the
 * top-level indices. ReadTypeModelCache reads the same sections in the same order, building record
 * shells before types and types before members, and checks every index, count and size as it goes.
 * LookAtFile, FilesUnchanged and CacheFilePath decide whether a cache file applies and where it
 * lives.
 */
#include "headers/TypeModelCache.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace orbvane {

using namespace CodeAnalyzer;

namespace {

// Every cache starts with these bytes; the reader compares them without the terminating NUL.
const char kMagic[] = "OrbvaneTypeModel/1\n";
// Deeper than this, a file is refused: the rows and the model's own teardown recurse.
constexpr int kMaxTypeDepth = 64;
// Limit on how deep containment may go; ReadTypeModelCache gives each record one more than the
// deepest record a member reaches.
constexpr int kMaxRecordDepth = 256;

// Appends fixed-width values to s in host byte order; a string is its 32-bit length followed by
// its bytes, with no terminator.
class Out {
public:
    void U8(uint8_t v) { s.push_back(char(v)); }
    void I32(int32_t v) { Raw(&v, 4); }
    void U32(uint32_t v) { Raw(&v, 4); }
    void I64(int64_t v) { Raw(&v, 8); }
    void Str(const std::string& v)
    {
        U32(uint32_t(v.size()));
        s += v;
    }
    std::string s;

private:
    // The file is read back on the machine that wrote it: host byte order.
    void Raw(const void* p, size_t n) { s.append(static_cast<const char*>(p), n); }
};

// Reads back what Out wrote from a byte range it does not own, so the string given must outlive
// it. Each read checks the bytes left first and returns false without moving when too few remain.
class In {
public:
    explicit In(const std::string& bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool U8(uint8_t& v) { return Raw(&v, 1); }
    bool I32(int32_t& v) { return Raw(&v, 4); }
    bool U32(uint32_t& v) { return Raw(&v, 4); }
    bool I64(int64_t& v) { return Raw(&v, 8); }
    bool Str(std::string& v)
    {
        uint32_t n = 0;
        // The length is checked against what remains before assigning, so a forged length cannot
        // read past the end.
        if (!U32(n) || n > Left())
            return false;
        v.assign(p_, n);
        p_ += n;
        return true;
    }
    // A count of entries that each take at least `each` bytes: never more than the bytes left.
    bool Count(uint32_t& n, size_t each) { return U32(n) && size_t(n) <= Left() / each; }
    size_t Left() const { return size_t(end_ - p_); }

private:
    bool Raw(void* v, size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(v, p_, n);
        p_ += n;
        return true;
    }
    const char* p_;
    const char* end_;
};

// Records in the order they are written: each after every record its members' types reach.
struct Plan {
    // records and types hold the write order; each map gives an object's position in it, which
    // becomes its index in the file.
    std::vector<const Struct*> records;
    std::unordered_map<const Struct*, int32_t> recordIndex;
    std::vector<const CType*> types;
    std::unordered_map<const CType*, int32_t> typeIndex;
    // Records whose members are being walked; meeting one of them again ends the walk instead of
    // recursing forever.
    std::unordered_set<const Struct*> open;

    // An element is indexed before the type that holds it, and so is its record, so on reading a
    // type's element always has a lower index. Null and already indexed types are skipped.
    void Type(const CType* t)
    {
        if (!t || typeIndex.count(t))
            return;
        if (t->element)
            Type(t->element.get());
        if (t->record)
            Record(t->record.get());
        typeIndex[t] = int32_t(types.size());
        types.push_back(t);
    }
    void Record(const Struct* r)
    {
        // A record already indexed, or still open higher up the walk, returns at once.
        if (recordIndex.count(r) || !open.insert(r).second)
            return;
        for (const auto& object : r->members) {
            if (object->GetKind() == StructObject::MemberKind)
                Type(static_cast<const Member&>(*object).ctype.get());
        }
        open.erase(r);
        // Pushed only after its members' types were walked, so records those types lead to, other
        // than ones still open, get lower indices.
        recordIndex[r] = int32_t(records.size());
        records.push_back(r);
    }
};

// Always returns false, so callers can return its result directly; the message replaces any
// earlier error.
bool Fail(std::string& error, const char* why)
{
    error = std::string("not a type model cache: ") + why;
    return false;
}

} // namespace

// Sections follow the order ReadTypeModelCache expects: magic, key, files, record kinds, types,
// record bodies, top-level indices.
std::string WriteTypeModelCache(const CachedTypeModel& model)
{
    Plan plan;
    for (const auto& record : model.topLevel)
        plan.Record(record.get());
    Out out;
    out.s = kMagic;
    out.Str(model.key);
    out.U32(uint32_t(model.files.size()));
    for (const CachedFile& f : model.files) {
        out.Str(f.path);
        out.I64(f.size);
        out.I64(f.modifiedNs);
    }
    out.U32(uint32_t(plan.records.size()));
    for (const Struct* r : plan.records)
        out.U8(r->GetKind() == StructObject::UnionKind ? 2 : 1);
    out.U32(uint32_t(plan.types.size()));
    for (const CType* t : plan.types) {
        out.U8(uint8_t(t->kind));
        out.I32(t->builtin);
        // Plan indexed the element first, so its index is lower than the type's own; -1 means
        // none.
        out.I32(t->element ? plan.typeIndex.at(t->element.get()) : -1);
        out.I64(t->count);
        // -1 when the type names no record.
        const auto record = t->record ? plan.recordIndex.find(t->record.get()) : plan.recordIndex.end();
        out.I32(record != plan.recordIndex.end() ? record->second : -1);
        out.U8(t->isUnion ? 1 : 0);
        out.Str(t->tag);
        out.Str(t->name);
    }
    for (const Struct* r : plan.records) {
        out.Str(r->name);
        out.Str(r->file);
        out.I32(r->line);
        // A record without a compiler layout is written with a default-constructed layout and its
        // placed members.
        const RecordLayout empty;
        const RecordLayout& layout = r->compilerLayout ? *r->compilerLayout : empty;
        out.I64(layout.size);
        out.I64(layout.align);
        out.Str(layout.error);
        out.U32(uint32_t(r->aliases.size()));
        for (const auto& alias : r->aliases) {
            out.U8(alias->pointer ? 1 : 0);
            out.Str(alias->name);
        }
        std::vector<const Member*> members;
        // Only Member objects are written, so member positions on reading count Members alone.
        for (const auto& object : r->members) {
            if (object->GetKind() == StructObject::MemberKind)
                members.push_back(static_cast<const Member*>(object.get()));
        }
        out.U32(uint32_t(members.size()));
        for (const Member* m : members) {
            out.Str(m->name);
            out.I32(m->line);
            out.I32(m->bitWidth);
            out.I32(m->ctype ? plan.typeIndex.at(m->ctype.get()) : -1);
            out.U8(m->isArray ? 1 : 0);
            out.U8(m->isUnsigned ? 1 : 0);
            out.I32(m->count);
            // A member without a short type is written with pointer 0 and an empty name; the
            // reader always gives it a MemberType.
            out.U8(m->type && m->type->pointer ? 1 : 0);
            out.Str(m->type ? m->type->name : std::string());
        }
        // The placed entries follow the members; the reader pairs entry m with member m.
        out.U32(uint32_t(layout.members.size()));
        for (const MemberLayout& placed : layout.members) {
            out.I64(placed.offset);
            out.I64(placed.size);
            out.I32(placed.bitOffset);
            out.I32(placed.bitWidth);
        }
    }
    // Top-level records are written as plan indices, keeping their delivered order.
    out.U32(uint32_t(model.topLevel.size()));
    for (const auto& record : model.topLevel)
        out.I32(plan.recordIndex.at(record.get()));
    return out.s;
}

bool ReadTypeModelCache(const std::string& bytes, CachedTypeModel& model, std::string& error)
{
    // The model is cleared first; after a failure it keeps whatever was read before it.
    model = CachedTypeModel();
    const size_t magic = sizeof kMagic - 1;
    if (bytes.size() < magic || bytes.compare(0, magic, kMagic) != 0)
        return Fail(error, "wrong start");
    // In points into body, so body must live until the last read.
    const std::string body = bytes.substr(magic);
    In in(body);
    uint32_t n = 0;
    // A file entry takes at least 20 bytes (length 4, size 8, time 8), so a count too large for
    // the bytes left fails before anything is built; with 100 bytes left, at most 5 files pass.
    if (!in.Str(model.key) || !in.Count(n, 20))
        return Fail(error, "cut short in the key or the files");
    for (uint32_t i = 0; i < n; ++i) {
        CachedFile f;
        if (!in.Str(f.path) || !in.I64(f.size) || !in.I64(f.modifiedNs))
            return Fail(error, "cut short in the files");
        model.files.push_back(std::move(f));
    }
    // Record shells first: types refer to them.
    uint32_t recordCount = 0;
    // Each record kind takes one byte; the shells are filled in after the types.
    if (!in.Count(recordCount, 1))
        return Fail(error, "bad record count");
    std::vector<std::shared_ptr<Struct>> records;
    for (uint32_t i = 0; i < recordCount; ++i) {
        uint8_t kind = 0;
        if (!in.U8(kind) || (kind != 1 && kind != 2))
            return Fail(error, "bad record kind");
        records.push_back(kind == 2 ? std::make_shared<Union>() : std::make_shared<Struct>());
    }
    uint32_t typeCount = 0;
    // A type entry is at least 30 bytes: two single bytes, five 32-bit values and the 64-bit
    // count.
    if (!in.Count(typeCount, 30))
        return Fail(error, "bad type count");
    std::vector<CTypePtr> types;
    std::vector<int32_t> reach;  // the highest record a type leads to, -1 for none
    // Length of the element chain ending at each type, the type itself included.
    std::vector<int> depth;
    for (uint32_t i = 0; i < typeCount; ++i) {
        auto t = std::make_shared<CType>();
        uint8_t kind = 0, isUnion = 0;
        int32_t element = -1, record = -1;
        if (!in.U8(kind) || !in.I32(t->builtin) || !in.I32(element) || !in.I64(t->count) || !in.I32(record) ||
            !in.U8(isUnion) || !in.Str(t->tag) || !in.Str(t->name))
            return Fail(error, "cut short in the types");
        // count is -1 for an open array, otherwise at most kMaxStructureSize; builtin must lie
        // within BuiltinType.
        if (kind > CType::Unknown || t->builtin < NoBuiltinType || t->builtin > Float64Type || t->count < -1 ||
            t->count > kMaxStructureSize)
            return Fail(error, "bad type");
        t->kind = CType::Kind(kind);
        t->isUnion = isUnion != 0;
        // A type may only refer to an earlier type, so element chains cannot loop, and only to a
        // record shell that exists.
        if (element < -1 || element >= int32_t(i) || record < -1 || record >= int32_t(recordCount))
            return Fail(error, "a type refers to what is not before it");
        // An Array must have an element and a Pointer may have one or not; any other kind with an
        // element fails.
        if ((t->kind == CType::Array) != (element >= 0) && t->kind != CType::Pointer)
            return Fail(error, "an array without its element");
        // reach keeps the largest record index along the element chain: an array (type 5) of type
        // 3 whose record is 2 reaches 2.
        int32_t reaches = record;
        int d = 1;
        if (element >= 0) {
            t->element = types[size_t(element)];
            reaches = std::max(reaches, reach[size_t(element)]);
            d = depth[size_t(element)] + 1;
        }
        // A pointer to a pointer to int has depth 3; a chain deeper than kMaxTypeDepth fails here.
        if (d > kMaxTypeDepth)
            return Fail(error, "types nested too deeply");
        if (record >= 0) {
            // Only a Record type may carry a record index.
            if (t->kind != CType::Record)
                return Fail(error, "a record in a type that is none");
            t->record = records[size_t(record)];
        }
        types.push_back(t);
        reach.push_back(reaches);
        depth.push_back(d);
    }
    // Every record starts at depth 1; containment raises it.
    std::vector<int> recordDepth(recordCount, 1);
    for (uint32_t i = 0; i < recordCount; ++i) {
        Struct& r = *records[i];
        auto layout = std::make_shared<RecordLayout>();
        uint32_t aliases = 0, members = 0, placedCount = 0;
        if (!in.Str(r.name) || !in.Str(r.file) || !in.I32(r.line) || !in.I64(layout->size) || !in.I64(layout->align) ||
            !in.Str(layout->error) || !in.Count(aliases, 5))
            return Fail(error, "cut short in a record");
        // Alignment must lie between 1 and 4096, and the size within kMaxStructureSize.
        if (layout->size < 0 || layout->size > kMaxStructureSize || layout->align < 1 || layout->align > 4096)
            return Fail(error, "bad record size");
        for (uint32_t a = 0; a < aliases; ++a) {
            auto alias = std::make_shared<MemberType>();
            uint8_t pointer = 0;
            if (!in.U8(pointer) || !in.Str(alias->name))
                return Fail(error, "cut short in the aliases");
            alias->pointer = pointer != 0;
            r.aliases.push_back(alias);
        }
        // A member entry takes at least 26 bytes.
        if (!in.Count(members, 26))
            return Fail(error, "bad member count");
        for (uint32_t m = 0; m < members; ++m) {
            auto member = std::make_shared<Member>();
            int32_t type = -1;
            uint8_t isArray = 0, isUnsigned = 0, pointer = 0;
            member->type = std::make_shared<MemberType>();
            if (!in.Str(member->name) || !in.I32(member->line) || !in.I32(member->bitWidth) || !in.I32(type) ||
                !in.U8(isArray) || !in.U8(isUnsigned) || !in.I32(member->count) || !in.U8(pointer) ||
                !in.Str(member->type->name))
                return Fail(error, "cut short in the members");
            // A member must name one of the types read above.
            if (type < 0 || type >= int32_t(typeCount))
                return Fail(error, "a member without a type");
            // A member may only hold records written before its own: no record holds itself.
            if (reach[size_t(type)] >= int32_t(i))
                return Fail(error, "a record that holds itself or one after it");
            // Depth is one more than that of the highest-numbered record the member's type
            // reaches; that record was read earlier, so its depth is final. A record holding one
            // of depth 2 gets 3.
            if (reach[size_t(type)] >= 0)
                recordDepth[i] = std::max(recordDepth[i], recordDepth[size_t(reach[size_t(type)])] + 1);
            // -1 marks no bit-field; widths above 64 are refused.
            if (member->bitWidth < -1 || member->bitWidth > 64)
                return Fail(error, "bad bit-field width");
            member->ctype = types[size_t(type)];
            member->isArray = isArray != 0;
            member->isUnsigned = isUnsigned != 0;
            member->type->pointer = pointer != 0;
            r.members.push_back(member);
        }
        if (recordDepth[i] > kMaxRecordDepth)
            return Fail(error, "records nested too deeply");
        // Placed entries may be fewer than members but never more, so r.members[m] below is in
        // range; each entry takes 24 bytes.
        if (!in.Count(placedCount, 24) || placedCount > members)
            return Fail(error, "bad layout count");
        for (uint32_t m = 0; m < placedCount; ++m) {
            MemberLayout placed;
            if (!in.I64(placed.offset) || !in.I64(placed.size) || !in.I32(placed.bitOffset) || !in.I32(placed.bitWidth))
                return Fail(error, "cut short in a layout");
            // Every object read into members is a Member, so the cast holds.
            const auto& member = static_cast<const Member&>(*r.members[m]);
            // The size is compared with the room left after the offset rather than added to it, so
            // nothing overflows: an offset of kMaxStructureSize leaves room only for size 0.
            if (placed.offset < 0 || placed.size < 0 || placed.offset > kMaxStructureSize ||
                placed.size > kMaxStructureSize - placed.offset)
                return Fail(error, "a member outside its record");
            if (member.bitWidth >= 0) {
                // A bit-field needs a unit of 1, 2, 4 or 8 bytes holding all its bits, and the
                // member's own width. A 4-byte unit with bitOffset 28 fits width 4 (32 bits) but
                // not 5.
                if ((placed.size != 1 && placed.size != 2 && placed.size != 4 && placed.size != 8) ||
                    placed.bitOffset < 0 || placed.bitWidth != member.bitWidth ||
                    placed.bitOffset + placed.bitWidth > placed.size * 8)
                    return Fail(error, "a bit-field outside its unit");
            } else if (placed.bitOffset != -1) {
                // A member that is no bit-field must have bitOffset -1.
                return Fail(error, "bits of a member that is no bit-field");
            }
            layout->members.push_back(placed);
        }
        // The layout is kept even with no placed members, so every record read carries a compiler
        // layout.
        r.compilerLayout = layout;
    }
    uint32_t top = 0;
    // Each top-level entry is one 32-bit index; the same record may be listed more than once.
    if (!in.Count(top, 4))
        return Fail(error, "bad top-level count");
    for (uint32_t i = 0; i < top; ++i) {
        int32_t index = -1;
        if (!in.I32(index) || index < 0 || index >= int32_t(recordCount))
            return Fail(error, "bad top-level record");
        model.topLevel.push_back(records[size_t(index)]);
    }
    // Anything left after the last section makes the whole file unreadable.
    if (in.Left() != 0)
        return Fail(error, "bytes after the end");
    return true;
}

// Uses POSIX stat and its st_mtim field; the time becomes one nanosecond count, so 2 s and 5 ns
// give 2000000005.
bool LookAtFile(const std::string& path, CachedFile& file)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    file.path = path;
    file.size = int64_t(info.st_size);
    file.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

bool FilesUnchanged(const std::vector<CachedFile>& files)
{
    for (const CachedFile& noted : files) {
        CachedFile now;
        if (!LookAtFile(noted.path, now) || now.size != noted.size || now.modifiedNs != noted.modifiedNs)
            return false;
    }
    // An empty list counts as changed, so a model that noted no files is never taken as current.
    return !files.empty();
}

std::string CacheFilePath(const std::string& folder, const std::string& key)
{
    // Each byte of the key is XORed in and the hash then multiplied by the prime.
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    // 16 hex digits and the suffix take 22 characters, within the 32-byte buffer.
    std::snprintf(name, sizeof name, "%016llx.types", (unsigned long long)hash);
    return folder + "/" + name;
}

}  // namespace orbvane
