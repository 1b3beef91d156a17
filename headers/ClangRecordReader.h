#pragma once
// Turns what libclang knows of one translation unit into the type model: every record the
// compiler lays out becomes a Struct or Union carrying the compiler's layout, every member
// type a CType, every typedef of a record an alias of it.
#include "headers/TypeModel.h"
#include "headers/TypeRegistry.h"

#include <clang-c/Index.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orbvane {

class ClangRecordReader {
public:
    explicit ClangRecordReader(CodeAnalyzer::TypeRegistry& registry) : registry_(registry) {}

    // Reads every record, typedef and enum of the unit; the records named at file level (by
    // tag or by typedef) end up in TopLevel(), in the order the unit declares them.
    void ReadUnit(CXTranslationUnit unit);
    const CodeAnalyzer::StructureList& TopLevel() const { return topLevel_; }

    // The record a declaration defines (nullptr when the record is incomplete).
    std::shared_ptr<CodeAnalyzer::Struct> Record(CXCursor declaration);
    // The model form of a type, named as the declaration spells it.
    CodeAnalyzer::CTypePtr Convert(CXType type);

private:
    static CXChildVisitResult VisitTopLevel(CXCursor cursor, CXCursor parent, CXClientData data);
    void Declaration(CXCursor cursor);
    void Typedef(CXCursor cursor);
    void AddTopLevel(const std::shared_ptr<CodeAnalyzer::Struct>& record);
    void ReadFields(CXCursor definition, CodeAnalyzer::Struct& record);

    CodeAnalyzer::TypeRegistry& registry_;
    CodeAnalyzer::StructureList topLevel_;
    std::unordered_set<const CodeAnalyzer::Struct*> listed_;
    // Records by the compiler's unique name of their definition.
    std::unordered_map<std::string, std::shared_ptr<CodeAnalyzer::Struct>> records_;
    int depth_ = 0;
};

}  // namespace orbvane
