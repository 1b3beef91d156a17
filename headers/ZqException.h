#pragma once
// Failures of the header pipeline. Each carries one message text; the thread that runs a
// header catches them and hands the text to whoever shows the diagnostic.
#include <exception>
#include <string>

namespace orbvane {

class CZqException : public std::exception {
public:
    explicit CZqException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& GetMessage() const { return message_; }

private:
    std::string message_;
};

class CZqOutOfBoundsException : public CZqException {
public:
    CZqOutOfBoundsException() : CZqException("Scanner is out of bounds!") {}
};

class CZqScannerException : public CZqException {
public:
    using CZqException::CZqException;
};

class CZqLexerException : public CZqException {
public:
    using CZqException::CZqException;
};

class CZqParserException : public CZqException {
public:
    using CZqException::CZqException;
};

class CZqExtractorException : public CZqException {
public:
    using CZqException::CZqException;
};

}  // namespace orbvane
