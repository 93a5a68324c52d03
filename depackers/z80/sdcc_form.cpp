// sdcc_form - writes the SDCC form of one Z80 routine: the source in sdasz80 syntax and a C header.
// SPDX-License-Identifier: Zlib
//
//   sdcc_form SOURCE.asm ENTRY OUT_DIR   writes OUT_DIR/crunch_STEM.s and OUT_DIR/crunch_STEM.h
//
// The routines keep to the plain syntax that z80asm and pasmo share; of it this tool accepts only
// labels, instructions, comments and db. It rewrites $hex numbers as 0xhex, marks immediate
// operands with #, and adds the module lines and the C name _crunch_depack at the entry label. The
// header block of the source (its leading comment lines, which state the routine's contract) is
// copied into the C header. Anything else (org, equ, include, indexed operands, labels used as
// immediates) is refused with exit status 1, so the routines cannot drift out of the subset that
// both forms are generated from.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Refusal {
    std::string message;
};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// $hex numbers written 0xhex.
std::string withHexRewritten(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0) {
            out += "0x";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The length of a label at the start of line followed by ':', or 0 when there is none.
std::size_t labelLength(const std::string& line)
{
    std::size_t end = 0;
    while (end < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[end])) != 0 || line[end] == '_')) {
        ++end;
    }
    const bool startsRight = end > 0 && std::isdigit(static_cast<unsigned char>(line[0])) == 0;
    return startsRight && end < line.size() && line[end] == ':' ? end : 0;
}

bool isRegisterOrCondition(const std::string& operand)
{
    static const std::vector<std::string> names = {"a", "b",  "c",  "d",  "e",  "h",  "l",   "i",
                                                   "r", "af", "bc", "de", "hl", "sp", "af'", "nz",
                                                   "z", "nc", "po", "pe", "p",  "m"};
    return std::find(names.begin(), names.end(), lowered(operand)) != names.end();
}

// One operand in sdasz80 syntax; throws Refusal for what the shared subset does not hold.
std::string convertedOperand(const std::string& mnemonic, std::size_t index, const std::string& raw)
{
    const std::string operand = withHexRewritten(trimmed(raw));
    const std::string lower = lowered(operand);
    if (lower.starts_with("(")) {
        if (lower.find("ix") != std::string::npos || lower.find("iy") != std::string::npos) {
            throw Refusal{"indexed operand " + operand};
        }
        return operand;
    }
    if (isRegisterOrCondition(operand)) {
        return operand;
    }
    static const std::vector<std::string> jumps = {"jr", "jp", "call", "djnz"};
    if (std::find(jumps.begin(), jumps.end(), mnemonic) != jumps.end()) {
        return operand; // a label target
    }
    if (!operand.empty() &&
        (std::isdigit(static_cast<unsigned char>(operand[0])) != 0 || operand[0] == '-')) {
        const bool bitNumber = (mnemonic == "bit" || mnemonic == "set" || mnemonic == "res") && index == 0;
        if (bitNumber) {
            return operand;
        }
        std::string immediate = "#";
        immediate += operand;
        return immediate;
    }
    throw Refusal{"operand " + operand + " of " + mnemonic};
}

std::string convertedStatement(const std::string& statement)
{
    std::size_t end = 0;
    while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end])) != 0) {
        ++end;
    }
    const std::string mnemonic = lowered(statement.substr(0, end));
    const std::string operandText = trimmed(statement.substr(end));
    static const std::vector<std::string> directives = {"org",  "equ", "include", "incbin", "ds",
                                                        "defs", "dw",  "defw",    "macro",  "if"};
    if (std::find(directives.begin(), directives.end(), mnemonic) != directives.end()) {
        throw Refusal{"directive " + mnemonic};
    }
    if (mnemonic == "db" || mnemonic == "defb") {
        std::string data = ".db ";
        data += withHexRewritten(operandText);
        return data;
    }
    std::string result = mnemonic;
    std::size_t index = 0;
    std::stringstream operands(operandText);
    for (std::string operand; std::getline(operands, operand, ',');) {
        result += index == 0 ? ' ' : ',';
        result += convertedOperand(mnemonic, index, operand);
        ++index;
    }
    return result;
}

struct Converted {
    std::string assembly;
    std::vector<std::string> headerLines;
};

Converted converted(std::istream& source, const std::string& entry)
{
    Converted out;
    bool inHeader = true;
    bool entryFound = false;
    for (std::string line; std::getline(source, line);) {
        if (inHeader && line.starts_with(";")) {
            out.headerLines.push_back(trimmed(line.substr(line.size() > 1 && line[1] == ' ' ? 2 : 1)));
            continue;
        }
        inHeader = false;
        std::string comment;
        if (const auto semicolon = line.find(';'); semicolon != std::string::npos) {
            comment = line.substr(semicolon);
            line.erase(semicolon);
        }
        if (const std::size_t length = labelLength(line); length > 0) {
            const std::string label = line.substr(0, length);
            out.assembly += label + ":\n";
            if (label == entry) {
                out.assembly += "_crunch_depack::\n";
                entryFound = true;
            }
            line.erase(0, length + 1);
        }
        const std::string statement = trimmed(line);
        if (!statement.empty() || !comment.empty()) {
            out.assembly +=
                "        " + (statement.empty() ? "" : convertedStatement(statement) + " ") + comment + "\n";
        }
    }
    if (!entryFound) {
        throw Refusal{"no entry label " + entry};
    }
    return out;
}

void writeForms(const Converted& form, const std::string& stem, const std::filesystem::path& outDir)
{
    const std::string note = "Generated from " + stem + ".asm by sdcc_form; edit the .asm instead.";
    std::filesystem::create_directories(outDir);
    std::ofstream assembly(outDir / ("crunch_" + stem + ".s"));
    assembly << "; crunch_" << stem << ".s - " << stem
             << ".asm for sdasz80, callable from C as crunch_depack.\n"
             << "; SPDX-License-Identifier: Zlib\n"
             << "; " << note << "\n"
             << "        .module crunch_" << stem << "\n"
             << "        .globl _crunch_depack\n"
             << "        .area _CODE\n"
             << form.assembly;
    std::ofstream header(outDir / ("crunch_" + stem + ".h"));
    header << "/* crunch_" << stem << ".h - " << stem << ".asm as a C function for SDCC (link crunch_" << stem
           << ".rel).\n"
           << " * SPDX-License-Identifier: Zlib\n"
           << " * " << note << "\n *\n"
           << " * crunch_depack decodes the crunched stream at src into dst and returns one past the last\n"
           << " * byte it wrote (HL = src, DE = dst on entry, the end returned in DE).\n *\n";
    for (const std::string& line : form.headerLines) {
        header << (line.empty() ? " *" : " * " + line) << "\n";
    }
    header << " */\n#ifndef CRUNCH_" << stem << "_H\n#define CRUNCH_" << stem << "_H\n\n"
           << "void *crunch_depack(const void *src, void *dst) __sdcccall(1);\n\n#endif\n";
    if (!assembly || !header) {
        throw Refusal{"cannot write into " + outDir.string()};
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: sdcc_form SOURCE.asm ENTRY OUT_DIR\n";
        return 1;
    }
    const std::filesystem::path sourcePath = argv[1];
    std::ifstream source(sourcePath);
    if (!source) {
        std::cerr << "sdcc_form: cannot read " << sourcePath << "\n";
        return 1;
    }
    try {
        writeForms(converted(source, argv[2]), sourcePath.stem().string(), argv[3]);
    } catch (const Refusal& refusal) {
        std::cerr << "sdcc_form: " << sourcePath.string() << ": " << refusal.message
                  << " is not in the syntax both forms are generated from\n";
        return 1;
    }
    return 0;
}
