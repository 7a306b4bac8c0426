/*
 * Turns settings between text and Descriptor in three ways. ApplySetting reads one --set
 * NAME=VALUE through the module's terminology into a typed item. DescribeSettings and
 * DescribeValue print items as name=value lines. FormatSettingsFile writes a settings file of key,
 * type and value lines, which ParseSettingsFile reads back through Tokens and ParseItems. The file
 * writer prints codes with CodeText, numbers with 17 significant digits and bytes with QuoteText,
 * all forms the reader accepts, so a file written here reads back to the same values.
 */
#include "SettingsText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "PrintedText.h"
#include "System.h"
#include "hostapi/FourCC.h"

namespace pihost {

namespace {

// These are the codes of the colour and path setting types, and of an RGB colour object with its
// three component keys, as ApplySetting builds them and PlainValue recognises them.
constexpr uint32_t kColorType = hostapi::FourCC("Clr ");
constexpr uint32_t kPathType = hostapi::FourCC("Pth ");
constexpr uint32_t kRGBClass = hostapi::FourCC("RGBC");
constexpr uint32_t kRedKey = hostapi::FourCC("Rd  ");
constexpr uint32_t kGreenKey = hostapi::FourCC("Grn ");
constexpr uint32_t kBlueKey = hostapi::FourCC("Bl  ");

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll would skip leading blanks, so they are refused here. errno catches a number beyond
    // long long, and the end check refuses trailing text: "+5" passes, while " 5" and "5x" fail.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0' && value >= low && value <= high;
}

bool ParseColour(const std::string& text, int32_t components[3], long long highest = 65535)
{
    std::stringstream in(text);
    std::string part;
    int count = 0;
    while (std::getline(in, part, ',')) {
        long long value = 0;
        // A fourth part, or a part outside 0..highest, fails at once; an empty part, as in "1,,3",
        // fails ParseInteger.
        if (count == 3 || !ParseInteger(part, 0, highest, value))
            return false;
        components[count++] = int32_t(value);
    }
    // getline yields no empty last part, so "1,2,3," would otherwise pass. Callers check for empty
    // text first, since back() needs a character.
    return count == 3 && text.back() != ',';
}


std::string Number(double value)
{
    char text[40];
    // Seventeen significant digits are enough for any double to read back unchanged through
    // strtod.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Value of an item for a name=value line.
std::string PlainValue(const DescriptorItem& item)
{
    switch (item.type) {
    case typeInteger: return std::to_string(item.integer);
    case typeBoolean: return item.boolean ? "true" : "false";
    case typeFloat: return Number(item.number);
    case typeUnitFloat: return Number(item.number) + " " + CodeText(item.code);
    case typeEnumerated: return CodeText(item.code) + ":" + CodeText(item.enumValue);
    case typeClass: return CodeText(item.code);
    case typeChar: return Utf8FromFilterText(item.bytes);
    case typeObject: {
        const Descriptor empty;
        // A missing object is printed as an empty one.
        const Descriptor& object = item.object ? *item.object : empty;
        const DescriptorItem* r = object.Find(kRedKey);
        const DescriptorItem* g = object.Find(kGreenKey);
        const DescriptorItem* b = object.Find(kBlueKey);
        // An RGB object with three whole-number components prints as R,G,B, the form ApplySetting
        // reads for a colour setting. Any other object prints recursively as class {key=value,
        // ...}.
        if (item.code == kRGBClass && r && g && b && r->type == typeInteger &&
            g->type == typeInteger && b->type == typeInteger)
            return std::to_string(r->integer) + "," + std::to_string(g->integer) + "," +
                   std::to_string(b->integer);
        std::string text = CodeText(item.code) + " {";
        const char* separator = "";
        for (const DescriptorItem& inner : object.items) {
            text += separator + CodeText(inner.key) + "=" + PlainValue(inner);
            separator = ", ";
        }
        return text + "}";
    }
    // Other types show only their byte count.
    default: return std::to_string(item.bytes.size()) + " bytes";
    }
}

void FormatItems(std::ostringstream& out, const Descriptor& descriptor, int depth)
{
    // Each level of nesting adds four spaces. A nested object's closing brace stands on its own
    // line, at its parent's indent.
    const std::string indent(size_t(depth) * 4, ' ');
    for (const DescriptorItem& item : descriptor.items) {
        out << indent << CodeText(item.key) << " " << CodeText(item.type) << " ";
        switch (item.type) {
        case typeInteger: out << item.integer; break;
        case typeBoolean: out << (item.boolean ? "true" : "false"); break;
        case typeFloat: out << Number(item.number); break;
        case typeUnitFloat: out << CodeText(item.code) << " " << Number(item.number); break;
        case typeEnumerated: out << CodeText(item.code) << " " << CodeText(item.enumValue); break;
        case typeClass: out << CodeText(item.code); break;
        case typeObject:
            out << CodeText(item.code) << " {\n";
            FormatItems(out, item.object ? *item.object : Descriptor{}, depth + 1);
            out << indent << "}";
            break;
        // Texts and every other type are written as quoted bytes, which ParseItems takes back for
        // any type it does not name.
        default: out << QuoteText(item.bytes); break;
        }
        out << "\n";
    }
}

// Tokens of the settings file: codes, numbers, words, texts and braces.
class Tokens {
public:
    explicit Tokens(const std::string& text) : text_(text) {}

    bool Next(std::string& token, bool& isText)
    {
        isText = false;
        // Blanks, and # comments up to the end of their line, are skipped here, and each newline
        // passed is counted for Line.
        while (at_ < text_.size()) {
            const char ch = text_[at_];
            if (ch == '\n')
                ++line_;
            if (ch == '#') {
                while (at_ < text_.size() && text_[at_] != '\n')
                    ++at_;
            } else if (std::isspace(static_cast<unsigned char>(ch))) {
                ++at_;
            } else {
                break;
            }
        }
        if (at_ >= text_.size())
            return false;
        const char ch = text_[at_];
        if (ch == '\'') {
            // A code: exactly four characters between quotes (blanks included).
            if (at_ + 5 < text_.size() + 0 && text_[at_ + 5] == '\'') {
                token = text_.substr(at_, 6);
                at_ += 6;
                return true;
            }
            // Any other quote comes back as a lone quote. No parse accepts it, so the line is
            // reported as an error.
            token = "'";
            ++at_;
            return true;
        }
        if (ch == '"') {
            isText = true;
            token.clear();
            ++at_;
            while (at_ < text_.size() && text_[at_] != '"') {
                char c = text_[at_++];
                if (c == '\\' && at_ < text_.size()) {
                    const char e = text_[at_++];
                    if (e == 'x' && at_ + 2 <= text_.size()) {
                        c = char(std::strtol(text_.substr(at_, 2).c_str(), nullptr, 16));
                        at_ += 2;
                    } else {
                        c = e;
                    }
                }
                token += c;
            }
            // An unclosed text comes back as a bare quote marked as not text, so it fails wherever
            // a key or a value is expected.
            if (at_ >= text_.size()) {
                token = "\"";
                isText = false;
                return true;
            }
            ++at_;
            return true;
        }
        const size_t start = at_;
        // A bare token runs to the next blank: "5}" is one token, not a number followed by a
        // brace.
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
        token = text_.substr(start, at_ - start);
        return true;
    }
    int Line() const { return line_; }

private:
    // This refers to the caller's text, which must outlive the Tokens.
    const std::string& text_;
    size_t at_ = 0;
    int line_ = 1;
};

bool ParseCode(const std::string& token, uint32_t& code)
{
    if (token.size() == 6 && token.front() == '\'' && token.back() == '\'') {
        // The first character becomes the highest byte: in 'abcd', the a fills bits 24 to 31.
        code = uint32_t(uint8_t(token[1])) << 24 | uint32_t(uint8_t(token[2])) << 16 |
               uint32_t(uint8_t(token[3])) << 8 | uint32_t(uint8_t(token[4]));
        return true;
    }
    // The hexadecimal form is 0x followed by exactly eight more characters, as CodeText prints an
    // unprintable code through Hex(code, 8).
    if (token.size() == 10 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        char* end = nullptr;
        code = uint32_t(std::strtoul(token.c_str() + 2, &end, 16));
        return end != nullptr && *end == '\0';
    }
    return false;
}

bool ParseDouble(const std::string& token, double& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtod(token.c_str(), &end);
    // An empty token would otherwise read as 0, because strtod stops at once on the terminating
    // zero; errno rejects values strtod cannot represent.
    return !token.empty() && errno == 0 && end != nullptr && *end == '\0';
}

// A token as a message shows it: escaped, and cut short, so that a binary file given as
// settings does not reach the terminal raw.
std::string Shown(const std::string& token)
{
    constexpr size_t kShownBytes = 40;
    return token.size() <= kShownBytes ? QuoteText(token) : QuoteText(token.substr(0, kShownBytes)) + "...";
}

// Objects are read by recursion, one level a nesting: `depth` is bounded so that a file of
// braces cannot exhaust the stack.
bool ParseItems(Tokens& tokens, Descriptor& descriptor, int depth, std::string& error)
{
    const bool nested = depth > 0;
    std::string token;
    bool isText = false;
    while (tokens.Next(token, isText)) {
        // The line is taken once the item's first token is read, so every error in the item names
        // the line where the item starts.
        const std::string where = "line " + std::to_string(tokens.Line()) + ": ";
        // A closing brace ends a nested level, and is an error at the top level.
        if (!isText && token == "}") {
            if (nested)
                return true;
            error = where + "unexpected }";
            return false;
        }
        DescriptorItem item;
        std::string typeToken, value;
        if (isText || !ParseCode(token, item.key)) {
            error = where + "expected a key such as 'Tlrn', found " + Shown(token);
            return false;
        }
        if (!tokens.Next(typeToken, isText) || isText || !ParseCode(typeToken, item.type)) {
            error = where + "expected a type such as 'long' after the key";
            return false;
        }
        // Reads the next token and requires it to be quoted or bare as asked, so a quoted "5" is
        // no integer and a bare word is no text.
        const auto next = [&](std::string& out, bool wantsText) {
            bool text = false;
            return tokens.Next(out, text) && text == wantsText;
        };
        bool ok = true;
        long long number = 0;
        switch (item.type) {
        case typeInteger:
            // The range is checked against int32 before the cast, so the cast never truncates.
            ok = next(value, false) && ParseInteger(value, INT32_MIN, INT32_MAX, number);
            item.integer = int32_t(number);
            break;
        case typeBoolean:
            // Only lower-case true and false are accepted here, unlike --set.
            ok = next(value, false) && (value == "true" || value == "false");
            item.boolean = value == "true";
            break;
        case typeFloat: ok = next(value, false) && ParseDouble(value, item.number); break;
        case typeUnitFloat:
            ok = next(value, false) && ParseCode(value, item.code) && next(value, false) &&
                 ParseDouble(value, item.number);
            break;
        case typeEnumerated:
            ok = next(value, false) && ParseCode(value, item.code) && next(value, false) &&
                 ParseCode(value, item.enumValue);
            break;
        case typeClass: ok = next(value, false) && ParseCode(value, item.code); break;
        case typeObject:
            ok = next(value, false) && ParseCode(value, item.code) && next(value, false) &&
                 value == "{";
            // Depth is checked before recursing: at kMaxObjectDepth an object's opening brace is
            // refused.
            if (ok && depth == kMaxObjectDepth) {
                error = where + "objects nest more than " + std::to_string(kMaxObjectDepth) + " deep";
                return false;
            }
            if (ok) {
                item.object = std::make_shared<Descriptor>();
                if (!ParseItems(tokens, *item.object, depth + 1, error))
                    return false;
            }
            break;
        // Every type not named above, typeChar among them, takes one quoted text as its raw bytes.
        default: ok = next(item.bytes, true); break;
        }
        if (!ok) {
            error = where + "bad value for " + CodeText(item.key) + " of type " + CodeText(item.type);
            return false;
        }
        // Items are appended in file order; a key given twice stays twice.
        descriptor.items.push_back(std::move(item));
    }
    // The tokens ran out inside an object, so its } is missing.
    if (nested) {
        error = "an object is not closed with }";
        return false;
    }
    return true;
}

} // namespace

bool ParseHostColour(const std::string& text, RGBColor& colour)
{
    int32_t rgb[3] = {};
    // Empty text is refused before ParseColour, which reads the last character.
    if (text.empty() || !ParseColour(text, rgb, 255))
        return false;
    // Each 0..255 component is scaled by 257 onto 0..65535: 255 gives 65535, and 128 gives 32896.
    colour = RGBColor{uint16_t(rgb[0] * 257), uint16_t(rgb[1] * 257), uint16_t(rgb[2] * 257)};
    return true;
}

bool ApplySetting(const Terminology& terminology, const std::string& assignment,
                  Descriptor& descriptor, std::string& error)
{
    // The split is at the first =, so a value may itself contain =. An assignment that starts with
    // = has no name.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "--set takes NAME=VALUE, not \"" + assignment + "\"";
        return false;
    }
    const std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    const TerminologyParameter* parameter = terminology.Find(name);
    if (parameter == nullptr) {
        std::string known;
        // The error lists every setting name the module has.
        for (const TerminologyParameter& p : terminology.parameters)
            known += (known.empty() ? "" : ", ") + p.name;
        error = "the module has no setting named \"" + name + "\" (its settings: " + known + ")";
        return false;
    }
    const std::string label = "setting " + parameter->name;
    long long number = 0;
    switch (parameter->type) {
    case typeInteger:
        if (!ParseInteger(value, INT32_MIN, INT32_MAX, number)) {
            // A number too large for any setting is told as such, not as one that is not a number.
            const size_t digits = value.find_first_not_of("+-") == 1 ? 1 : 0;
            // One leading sign is allowed before the digits: "-99999999999" counts as a number out
            // of range, while "12a", "-" and "+-5" are not numbers.
            const bool isNumber = !value.empty() && value.size() > digits &&
                                  value.find_first_not_of("0123456789", digits) == std::string::npos;
            error = isNumber ? parameter->name + "=" + value + " is outside " + std::to_string(INT32_MIN) + " to " +
                                   std::to_string(INT32_MAX) + ", the whole numbers a setting can hold"
                             : label + " takes a decimal integer, not \"" + value + "\"";
            return false;
        }
        descriptor.Set(DescriptorItem::Integer(parameter->key, int32_t(number)));
        return true;
    case typeBoolean: {
        const std::string v = Lower(value);
        // Case is ignored, and 1 and 0 are taken as true and false.
        if (v != "true" && v != "false" && v != "1" && v != "0") {
            error = label + " takes true, false, 1 or 0, not \"" + value + "\"";
            return false;
        }
        descriptor.Set(DescriptorItem::Flag(parameter->key, v == "true" || v == "1"));
        return true;
    }
    case kColorType: {
        int32_t rgb[3] = {};
        if (value.empty() || !ParseColour(value, rgb)) {
            error = label + " takes a colour R,G,B with components 0 to 65535, not \"" + value + "\"";
            return false;
        }
        Descriptor colour;
        // A colour becomes an RGBC object with Rd, Grn and Bl as whole numbers, the shape
        // PlainValue prints back as R,G,B.
        colour.items = {DescriptorItem::Integer(kRedKey, rgb[0]),
                        DescriptorItem::Integer(kGreenKey, rgb[1]),
                        DescriptorItem::Integer(kBlueKey, rgb[2])};
        descriptor.Set(DescriptorItem::Object(parameter->key, kRGBClass, std::move(colour)));
        return true;
    }
    case kPathType:
    case typeChar: {
        // The filter reads the text in the system's code page (and opens a path with it).
        std::string text;
        if (!FilterTextFromUtf8(value, parameter->type == kPathType, text, error)) {
            // The conversion's own reason follows the setting's label.
            error = label + ": " + error;
            return false;
        }
        descriptor.Set(DescriptorItem::Text(parameter->key, text));
        return true;
    }
    default:
        error = label + " has type " + CodeText(parameter->type) + ", which --set cannot give";
        return false;
    }
}

std::string DescribeValue(const DescriptorItem& item) { return PlainValue(item); }

std::string DescribeSettings(const Terminology& terminology, const Descriptor& descriptor)
{
    std::ostringstream out;
    for (const DescriptorItem& item : descriptor.items) {
        const TerminologyParameter* parameter = terminology.FindKey(item.key);
        // A key the terminology does not know is shown by its code.
        out << (parameter != nullptr ? parameter->name : CodeText(item.key)) << "="
            << PlainValue(item) << "\n";
    }
    return out.str();
}

std::string FormatSettingsFile(const Descriptor& descriptor)
{
    std::ostringstream out;
    // The heading starts with #, which Tokens skips as a comment, so the file parses back.
    out << "# pihost settings: key, type, value\n";
    FormatItems(out, descriptor, 0);
    return out.str();
}

bool ParseSettingsFile(const std::string& text, Descriptor& descriptor, std::string& error)
{
    // A text file holds no zero bytes; an image or a module given by mistake does.
    if (const size_t zero = text.find('\0'); zero != std::string::npos) {
        error = "not a settings file: it holds binary data (a zero byte at offset " + std::to_string(zero) + ")";
        return false;
    }
    Tokens tokens(text);
    Descriptor parsed;
    // The file is parsed into a separate descriptor that is moved in only on success, so a failing
    // file leaves `descriptor` as it was.
    if (!ParseItems(tokens, parsed, 0, error))
        return false;
    descriptor = std::move(parsed);
    return true;
}

} // namespace pihost
