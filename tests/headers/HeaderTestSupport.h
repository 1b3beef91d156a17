#pragma once
// Runs the struct pipeline over header text held in memory, with a registry of its own.
#include "headers/StructExtractor.h"
#include "headers/StructItemBuilder.h"
#include "headers/ZqException.h"

#include <memory>
#include <string>

namespace orbvane {

struct ExtractedHeader {
    CodeAnalyzer::TypeRegistry registry;
    std::unique_ptr<CodeAnalyzer::StructExtractor> extractor;
    std::string text;
    std::string error;

    explicit ExtractedHeader(const std::string& source, bool fillBuiltins = true) : text(source)
    {
        if (fillBuiltins)
            registry.FillBuiltinTypes();
        Extract(source);
    }

    // Extracts one more header into the same registry.
    void Extract(const std::string& source)
    {
        text = source;
        extractor = std::make_unique<CodeAnalyzer::StructExtractor>(registry);
        extractor->SetInput(text.data(), text.size());
        error.clear();
        try {
            extractor->Extract();
        } catch (const CZqException& e) {
            error = e.GetMessage();
        }
        for (const auto& d : extractor->Diagnostics())
            error += (error.empty() ? "" : "\n") + ("line " + std::to_string(d.line) + ": ") + d.message;
    }

    // The first top-level structure of that name.
    std::shared_ptr<CodeAnalyzer::Struct> Top(const std::string& name) const
    {
        for (const auto& s : extractor->TopLevel())
            if (s->name == name)
                return s;
        return nullptr;
    }
};

}  // namespace orbvane
