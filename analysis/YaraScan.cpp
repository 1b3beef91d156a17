#include "analysis/YaraScan.h"

#include "analysis/YaraLibrary.h"

#ifdef ORBVANE_HAVE_YARA
#include <yara.h>

#include <algorithm>
#include <cstring>
#include <memory>
#endif

namespace orbvane {

#ifndef ORBVANE_HAVE_YARA

YaraScanResult ScanWithYara(const YaraRules&, const YaraScanInput&, const std::atomic<bool>&, const YaraProgress&,
                            const YaraScanOptions&)
{
    YaraScanResult result;
    result.status = YaraScanStatus::Failed;
    result.error = YaraMissingReason();
    return result;
}

#else

namespace {

// The iterator's state. Blocks are only described by first/next; their bytes are read by
// fetch_data, which libyara calls again for earlier blocks while it evaluates conditions
// (uint32(offset), modules), so a window may be read more than once.
struct BlockWalk {
    const YaraScanInput* input;
    const std::atomic<bool>* cancel;
    const YaraProgress* progress;
    uint64_t window = 0;
    uint64_t step = 0;
    YR_MEMORY_BLOCK block{};
    // The window at 0 has a buffer of its own: the modules parse it once and keep pointers
    // into it while conditions read other windows into the second buffer.
    std::unique_ptr<uint8_t[]> firstBuffer;
    bool firstRead = false;
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t buffered = UINT64_MAX;  // base of the window in buffer
    bool readFailed = false;
    bool cancelled = false;
    YaraScanResult* result = nullptr;

    YR_MEMORY_BLOCK* At(uint64_t base)
    {
        if (base >= input->length)
            return nullptr;
        block.base = base;
        block.size = size_t(std::min<uint64_t>(window, input->length - base));
        return &block;
    }
};

bool Stopping(BlockWalk& walk)
{
    if (walk.cancel->load(std::memory_order_relaxed))
        walk.cancelled = true;
    return walk.cancelled || walk.readFailed;
}

YR_MEMORY_BLOCK* FirstBlock(YR_MEMORY_BLOCK_ITERATOR* iterator)
{
    auto* walk = static_cast<BlockWalk*>(iterator->context);
    iterator->last_error = ERROR_SUCCESS;
    if (walk->input->length == 0) {
        // An empty input is still scanned: conditions such as "filesize == 0" hold for it.
        walk->block.base = 0;
        walk->block.size = 0;
        return &walk->block;
    }
    return walk->At(0);
}

YR_MEMORY_BLOCK* NextBlock(YR_MEMORY_BLOCK_ITERATOR* iterator)
{
    auto* walk = static_cast<BlockWalk*>(iterator->context);
    if (Stopping(*walk)) {
        iterator->last_error = ERROR_CALLBACK_ERROR;
        return nullptr;
    }
    const YR_MEMORY_BLOCK& last = walk->block;
    if (last.base + last.size >= walk->input->length)
        return nullptr;
    return walk->At(last.base + walk->step);
}

uint64_t InputSize(YR_MEMORY_BLOCK_ITERATOR* iterator)
{
    return static_cast<BlockWalk*>(iterator->context)->input->length;
}

const uint8_t* FetchBlock(YR_MEMORY_BLOCK* block)
{
    auto* walk = static_cast<BlockWalk*>(block->context);
    static const uint8_t kNothing = 0;
    if (block->size == 0)
        return &kNothing;
    if (Stopping(*walk))
        return nullptr;
    const YaraScanInput& input = *walk->input;
    if (input.whole)
        return input.whole + block->base;
    if (block->base == 0) {
        if (!walk->firstRead && !input.read(0, block->size, walk->firstBuffer.get())) {
            walk->readFailed = true;
            return nullptr;
        }
        walk->firstRead = true;
        if (*walk->progress)
            (*walk->progress)(block->size, input.length);
        return walk->firstBuffer.get();
    }
    if (walk->buffered != block->base) {
        if (!input.read(block->base, block->size, walk->buffer.get())) {
            walk->readFailed = true;
            walk->buffered = UINT64_MAX;
            return nullptr;
        }
        walk->buffered = block->base;
    }
    if (*walk->progress)
        (*walk->progress)(block->base + block->size, input.length);
    return walk->buffer.get();
}

// libyara hands out its match records from its own allocator, which does not align them to
// their type; reading them is sound on the machines it runs on, but the alignment check of the
// sanitizer build would stop at the first one.
__attribute__((no_sanitize("alignment")))
int OnScanMessage(YR_SCAN_CONTEXT* context, int message, void* data, void* user)
{
    auto* walk = static_cast<BlockWalk*>(user);
    if (Stopping(*walk))
        return CALLBACK_ABORT;
    if (message == CALLBACK_MSG_TOO_MANY_MATCHES) {
        const auto* string = static_cast<const YR_STRING*>(data);
        walk->result->warnings.push_back(std::string("too many matches of ") + string->identifier +
                                         "; the scan keeps the first ones");
        return CALLBACK_CONTINUE;
    }
    if (message != CALLBACK_MSG_RULE_MATCHING)
        return CALLBACK_CONTINUE;
    const auto* rule = static_cast<const YR_RULE*>(data);
    YaraRuleMatch match;
    match.rule = rule->identifier;
    match.ruleNamespace = rule->ns && rule->ns->name ? rule->ns->name : "";
    const char* tag;
    yr_rule_tags_foreach(rule, tag) match.tags.emplace_back(tag);
    const YR_STRING* string;
    yr_rule_strings_foreach(rule, string)
    {
        // Each record copied out whole before its fields are read (see above).
        for (const YR_MATCH* at = context->matches[string->idx].head; at != nullptr;) {
            YR_MATCH m;
            std::memcpy(&m, at, sizeof m);
            YaraStringMatch s;
            s.id = string->identifier;
            s.offset = uint64_t(m.base + m.offset);
            s.length = uint64_t(m.match_length);
            const int dataLength = m.data_length;
            s.data.assign(reinterpret_cast<const char*>(m.data), size_t(dataLength > 0 ? dataLength : 0));
            match.strings.push_back(std::move(s));
            at = m.next;
        }
    }
    walk->result->matches.push_back(std::move(match));
    return CALLBACK_CONTINUE;
}

std::string ErrorText(int code)
{
    switch (code) {
    case ERROR_INSUFFICIENT_MEMORY: return "out of memory";
    case ERROR_SCAN_TIMEOUT: return "the scan timed out";
    case ERROR_TOO_MANY_MATCHES: return "too many matches";
    case ERROR_TOO_MANY_SCAN_THREADS: return "too many scans at once";
    case ERROR_TOO_MANY_RE_FIBERS: return "a regular expression needs too much work at one offset";
    default: return "libyara error " + std::to_string(code);
    }
}

}  // namespace

YaraScanResult ScanWithYara(const YaraRules& rules, const YaraScanInput& input, const std::atomic<bool>& cancel,
                            const YaraProgress& progress, const YaraScanOptions& options)
{
    YaraScanResult result;
    if (!InitialiseYara()) {
        result.status = YaraScanStatus::Failed;
        result.error = "libyara could not start (out of memory)";
        return result;
    }
    BlockWalk walk;
    walk.input = &input;
    walk.cancel = &cancel;
    walk.progress = &progress;
    walk.result = &result;
    if (input.whole) {
        walk.window = walk.step = std::max<uint64_t>(input.length, 1);
    } else {
        const uint64_t window = std::max<size_t>(options.window, 2);
        const uint64_t overlap = std::min<uint64_t>(options.overlap, window / 2);
        walk.window = std::min<uint64_t>(window, std::max<uint64_t>(input.length, 1));
        walk.step = input.length <= window ? walk.window : window - overlap;
        walk.firstBuffer.reset(new uint8_t[walk.window]);
        if (input.length > window)
            walk.buffer.reset(new uint8_t[walk.window]);
        result.windowed = input.length > window;
    }
    walk.block.context = &walk;
    walk.block.fetch_data = FetchBlock;

    YR_MEMORY_BLOCK_ITERATOR iterator{};
    iterator.context = &walk;
    iterator.first = FirstBlock;
    iterator.next = NextBlock;
    iterator.file_size = InputSize;

    YR_SCANNER* scanner = nullptr;
    if (yr_scanner_create(static_cast<YR_RULES*>(rules.Handle()), &scanner) != ERROR_SUCCESS) {
        result.status = YaraScanStatus::Failed;
        result.error = "out of memory";
        return result;
    }
    yr_scanner_set_callback(scanner, OnScanMessage, &walk);
    if (options.timeoutSeconds > 0)
        yr_scanner_set_timeout(scanner, options.timeoutSeconds);
    const int code = yr_scanner_scan_mem_blocks(scanner, &iterator);
    yr_scanner_destroy(scanner);

    // A block whose bytes could not be read is skipped by libyara without a word: what was
    // found without it is not a result.
    if (walk.cancelled || cancel.load()) {
        result.status = YaraScanStatus::Cancelled;
        result.error = "the scan was cancelled";
    } else if (walk.readFailed) {
        result.status = YaraScanStatus::ReadFailed;
        result.error = "the bytes could not be read";
    } else if (code != ERROR_SUCCESS) {
        result.status = YaraScanStatus::Failed;
        result.error = ErrorText(code);
    }
    if (result.status != YaraScanStatus::Done)
        result.matches.clear();
    return result;
}

#endif

}  // namespace orbvane
