#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orbvane {

// Supplies the value of a name in a condition; fails only when it cannot answer.
using ConditionLookup = std::function<bool(const std::string& name, uint32_t& value)>;

enum ConditionOpcode : uint8_t {
    OpPush = 1,  // followed by a 4-byte little-endian operand
    OpDiscard = 2,
    OpAdd = 3,
    OpSubtract = 4,
    OpMultiply = 5,
    OpDivide = 6,
    OpRemainder = 7,
    OpBitXor = 8,
    OpBitAnd = 9,
    OpBitOr = 10,
    OpLogicalAnd = 11,
    OpLogicalOr = 12,
    OpName = 13,  // pops an index into the name table
    OpGreater = 14,
    OpGreaterEqual = 15,
    OpLess = 16,
    OpLessEqual = 17,
    OpEqual = 18,
    OpNotEqual = 19,
    OpNot = 20,
};

// Postfix code for a stack of unsigned 32-bit values, with the names it reads.
struct ConditionProgram {
    std::string code;
    std::vector<std::string> names;

    void Emit(ConditionOpcode opcode) { code.push_back(static_cast<char>(opcode)); }
    void EmitPush(uint32_t value);
    void EmitName(const std::string& name);
};

// Runs the program. Fails only when the lookup fails; an empty stack at the end
// gives 0, otherwise the result is the top value.
bool RunConditionProgram(const ConditionProgram& program, const ConditionLookup& lookup, uint32_t& value);

}  // namespace orbvane
