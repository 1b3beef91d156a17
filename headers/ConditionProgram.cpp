/*
 * Builds and runs postfix code for conditions over unsigned 32-bit values. The Emit methods append
 * opcode bytes to code, and EmitName also records the name in names. A name is encoded as its
 * table index pushed as a literal, followed by OpName. RunConditionProgram walks the bytes with a
 * vector as the stack. Bad code is tolerated: operators without enough operands are passed over,
 * and only a failed name lookup fails the run.
 */
#include "headers/ConditionProgram.h"

#include <cstddef>

namespace orbvane {

void ConditionProgram::EmitPush(uint32_t value)
{
    Emit(OpPush);
    // Writes the operand low byte first, matching how the run reads it back: 0x01020304 becomes
    // the bytes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        code.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void ConditionProgram::EmitName(const std::string& name)
{
    // The size before push_back is the index of the new entry; a repeated name gets a second
    // entry.
    EmitPush(static_cast<uint32_t>(names.size()));
    names.push_back(name);
    Emit(OpName);
}

namespace {

// Applies a two-operand opcode. False when nothing is to be pushed: a division
// or remainder by zero drops both operands instead of failing the run.
bool ApplyBinary(uint8_t opcode, uint32_t left, uint32_t right, uint32_t& result)
{
    switch (opcode) {
    // The arithmetic is unsigned, so it wraps modulo 2^32: subtracting 1 from 0 gives 4294967295.
    // Comparisons give 0 or 1.
    case OpAdd: result = left + right; return true;
    case OpSubtract: result = left - right; return true;
    case OpMultiply: result = left * right; return true;
    case OpDivide:
        // Both operands are already popped by the caller, so a division by zero shrinks the stack
        // by two.
        if (right == 0)
            return false;
        result = left / right;
        return true;
    case OpRemainder:
        if (right == 0)
            return false;
        result = left % right;
        return true;
    case OpBitXor: result = left ^ right; return true;
    case OpBitAnd: result = left & right; return true;
    case OpBitOr: result = left | right; return true;
    case OpLogicalAnd: result = (left != 0 && right != 0) ? 1 : 0; return true;
    case OpLogicalOr: result = (left != 0 || right != 0) ? 1 : 0; return true;
    case OpGreater: result = left > right; return true;
    case OpGreaterEqual: result = left >= right; return true;
    case OpLess: result = left < right; return true;
    case OpLessEqual: result = left <= right; return true;
    case OpEqual: result = left == right; return true;
    case OpNotEqual: result = left != right; return true;
    default: return false;
    }
}

bool IsBinaryOpcode(uint8_t opcode)
{
    // The test uses two ranges because OpName (13) sits between OpLogicalOr (12) and OpGreater
    // (14).
    return (opcode >= OpAdd && opcode <= OpLogicalOr) || (opcode >= OpGreater && opcode <= OpNotEqual);
}

}  // namespace

bool RunConditionProgram(const ConditionProgram& program, const ConditionLookup& lookup, uint32_t& value)
{
    std::vector<uint32_t> stack;
    const std::string& code = program.code;
    std::size_t pc = 0;
    while (pc < code.size()) {
        const uint8_t opcode = static_cast<uint8_t>(code[pc++]);
        if (opcode == OpPush) {
            // A cut-off operand still ends in success, with whatever is on top of the stack.
            if (code.size() - pc < 4)
                break;  // a truncated operand ends the program
            uint32_t operand = 0;
            for (int i = 0; i < 4; ++i)
                operand |= uint32_t(static_cast<uint8_t>(code[pc + i])) << (8 * i);
            pc += 4;
            stack.push_back(operand);
        } else if (opcode == OpDiscard) {
            if (!stack.empty())
                stack.pop_back();
        } else if (IsBinaryOpcode(opcode)) {
            // With fewer than two values the opcode is passed over and the stack is unchanged.
            if (stack.size() < 2)
                continue;
            // The right operand was pushed last, so it is popped first: push 5, push 3, then
            // OpSubtract gives 2.
            const uint32_t right = stack.back();
            stack.pop_back();
            const uint32_t left = stack.back();
            stack.pop_back();
            uint32_t result = 0;
            if (ApplyBinary(opcode, left, right, result))
                stack.push_back(result);
        } else if (opcode == OpName) {
            if (stack.empty())
                continue;
            const uint32_t index = stack.back();
            stack.pop_back();
            // An index outside the table asks the lookup about the empty name instead of failing.
            const std::string name = index < program.names.size() ? program.names[index] : std::string();
            uint32_t named = 0;
            // An empty lookup function or a failed lookup is the only failure, and it sets value
            // to 0.
            if (!lookup || !lookup(name, named)) {
                value = 0;
                return false;
            }
            stack.push_back(named);
        } else if (opcode == OpNot) {
            if (stack.empty())
                continue;
            stack.back() = stack.back() == 0 ? 1 : 0;
        }
        // Any other byte is passed over.
    }
    // Only the top value counts; anything below it is ignored.
    value = stack.empty() ? 0 : stack.back();
    return true;
}

}  // namespace orbvane
