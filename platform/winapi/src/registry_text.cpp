// The registry file's text: read into a tree, written back, and two trees compared.
#include "internal.h"
#include "registry_file.h"
#include "registry_tree.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace winapi_detail {

namespace {

// ---- Parsing --------------------------------------------------------------------------------

// A quoted string starting at s[i] == '"'; on success i is past the closing quote.
bool parseQuoted(const std::string& s, size_t& i, std::string* out) {
    // Undoes quote(): `"a\"b"` gives a"b. `out` may hold a partial string after a failure, so
    // callers use it only on success.
    if (i >= s.size() || s[i] != '"') return false;
    out->clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        // Only the two escapes that quote() writes are known; a backslash before anything else, or
        // at the end of the line, refuses the string.
        if (c == '\\') {
            if (++i >= s.size()) return false;
            c = s[i];
            if (c != '\\' && c != '"') return false;
        }
        *out += c;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads pairs of hex digits split by commas, with spaces allowed around each pair. "01, ab" gives
// the bytes 1 and 171, and an empty text gives no bytes, which is how an empty value is written.
bool parseHexBytes(const std::string& s, std::vector<BYTE>* out) {
    out->clear();
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i + 2 > s.size()) return false;
        int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<BYTE>(hi * 16 + lo));
        i += 2;
        while (i < s.size() && s[i] == ' ') ++i;
        if (i == s.size()) break;
        if (s[i] != ',') return false;
        ++i;
        // A comma must be followed by another byte, so "01," is refused.
        if (i == s.size()) return false;
    }
    return true;
}

// Why a value line cannot be read, or nullptr once it is stored in `key`.
const char* parseValueLine(const std::string& line, Key& key) {
    // The value is built aside in `v` and stored by the last step, so a refused line leaves the
    // key as it was. The caller passes no empty line, which makes line[0] valid.
    const char* notValue = "a line that is not a value";
    size_t i = 0;
    std::string name;
    // '@' leaves the name empty, and the empty name is the default value's key in the map.
    if (line[0] == '@') {
        i = 1;
    } else if (!parseQuoted(line, i, &name)) {
        return notValue;
    }
    if (i >= line.size() || line[i] != '=') return notValue;
    if (!winapi_detail::validValueName(name)) return "a value name with a control character";
    std::string rest = line.substr(i + 1);
    Value v;
    v.name = name;
    if (!rest.empty() && rest[0] == '"') {
        size_t j = 0;
        std::string text;
        // Text after the closing quote refuses the whole line, which is then kept as read instead
        // of losing its end.
        if (!parseQuoted(rest, j, &text) || j != rest.size()) return notValue;
        setString(v, REG_SZ, text);
    } else if (rest.compare(0, 6, "dword:") == 0) {
        std::string digits = rest.substr(6);
        // At most eight digits fit a DWORD without overflow. "dword:1f" gives 1 * 16 + 15 = 31.
        if (digits.empty() || digits.size() > 8) return notValue;
        DWORD d = 0;
        for (char c : digits) {
            int h = hexDigit(c);
            if (h < 0) return notValue;
            d = d * 16 + static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data.resize(4);
        // The bytes are stored in the machine's own order; writeValue copies them back the same
        // way.
        std::memcpy(v.data.data(), &d, 4);
    } else if (rest.compare(0, 4, "hex:") == 0) {
        v.type = REG_BINARY;
        if (!parseHexBytes(rest.substr(4), &v.data)) return notValue;
    } else if (rest.compare(0, 4, "hex(") == 0) {
        // The type stands in hex between the brackets: "hex(2):" gives type 2. An empty type is
        // refused, and so is a ninth digit, which would overflow `t`.
        size_t close = rest.find("):", 4);
        if (close == std::string::npos || close == 4) return notValue;
        DWORD t = 0;
        for (size_t k = 4; k < close; ++k) {
            int h = hexDigit(rest[k]);
            if (h < 0 || k - 4 >= 8) return notValue;
            t = t * 16 + static_cast<DWORD>(h);
        }
        v.type = t;
        if (!parseHexBytes(rest.substr(close + 2), &v.data)) return notValue;
    } else {
        return notValue;
    }
    // The map key is the lowercase name, so a later line whose name differs only in case replaces
    // the earlier value; v.name keeps the spelling for writing.
    key.values[lower(name)] = std::move(v);
    return nullptr;
}

std::string trimmed(const std::string& raw) {
    // The '\r' goes too, so files with CRLF line ends read like those with LF.
    size_t end = raw.size();
    while (end > 0 && (raw[end - 1] == '\r' || raw[end - 1] == ' ' || raw[end - 1] == '\t')) --end;
    size_t start = 0;
    while (start < end && (raw[start] == ' ' || raw[start] == '\t')) ++start;
    return raw.substr(start, end - start);
}

// A hex value that goes on in the next line ("hex:01,02,\").
bool continues(const std::string& line) {
    return !line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos;
}

// ---- Reading the whole text -----------------------------------------------------------------

// One pass over the text, line by line: where lines go and what was not understood.
struct Parser {
    // Held by reference, so the text must outlive the parser.
    const std::string& text;
    RegDocument* doc;
    ParseReport* report;
    // At most one of `current` and `block` is set; both are null until the first section header.
    // readSectionHeader changes them together.
    Key* current = nullptr;                     // the section being read
    std::vector<std::string>* block = nullptr;  // or the foreign section being read
    // Held back because the next line decides their place: a section header takes them as its own,
    // anything else leaves them with what came before.
    std::vector<std::string> comments{};        // comment lines not placed yet
    bool first = true;
    size_t pos = 0;
    int lineNo = 0;

    bool nextLine(std::string* raw) {
        // A newline at the very end adds no empty line. For "a\nb" `pos` goes 0, 2, 4, and 4 is
        // past the size of 3, so the third call returns false.
        if (pos >= text.size()) return false;
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        raw->assign(text, pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        return true;
    }

    void note(int line, const char* what) {
        // Problems are all counted, but only the first one's line and reason are kept.
        if (report->problems++ == 0) {
            report->firstLine = line;
            report->firstWhat = what;
        }
    }

    // Where lines kept as text go: the foreign section, else the current key's tail, else the
    // preamble before any section.
    std::vector<std::string>& sink() { return block ? *block : current ? current->tail : doc->preamble; }

    void placeComments() {
        std::vector<std::string>& s = sink();
        for (std::string& c : comments) s.push_back(std::move(c));
        comments.clear();
    }

    void readLine(const std::string& raw) {
        std::string line = trimmed(raw);
        if (line.empty()) {
            // A blank line cuts comments off from a header further down, so they stay with the
            // section above. The blank line itself is dropped; the writer puts in its own.
            placeComments();
            return;
        }
        // Only the first line that is not blank can be the file's header. It is not kept, since
        // writeRegistry always writes one.
        if (first) {
            first = false;
            if (line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00") return;
        }
        if (line[0] == ';') {
            comments.push_back(raw);
            return;
        }
        if (line[0] == '[') {
            readSectionHeader(raw, line);
            return;
        }
        placeComments();
        // Lines of a foreign section are not parsed and not reported again; its header was already
        // noted.
        if (block) {
            block->push_back(raw);
            return;
        }
        readValue(raw, std::move(line));
    }

    // The key a section header names, or nullptr and why not.
    Key* sectionKey(const std::string& line, const char** why) {
        *why = "a section header that cannot be read";
        if (line.size() < 2 || line.back() != ']') return nullptr;
        // An empty "[]" gives no parts and so root -1, which persistentRoot refuses.
        std::vector<std::string> parts = splitPath(line.substr(1, line.size() - 2));
        int root = parts.empty() ? -1 : rootByName(parts[0]);
        if (!persistentRoot(root)) {
            *why = "a section of a root this registry does not keep";
            return nullptr;
        }
        parts.erase(parts.begin());
        *why = pathProblem(parts, 0);
        // The path is checked in full before createPath runs, so a refused header leaves no
        // half-made keys in the tree.
        return *why ? nullptr : createPath(doc->roots[root], parts);
    }

    // Starts a section: of a key, or a foreign one kept line by line. Comments above go with it.
    void readSectionHeader(const std::string& raw, const std::string& line) {
        const char* why = nullptr;
        // A second section for the same key gets the same Key back, so its values and comments are
        // merged into the first.
        if (Key* key = sectionKey(line, &why)) {
            current = key;
            block = nullptr;
            for (std::string& c : comments) key->lead.push_back(std::move(c));
        } else {
            note(lineNo, why);
            current = nullptr;
            // emplace_back may move the other sections, so `block` is taken anew from back() right
            // after it.
            doc->foreign.emplace_back();
            block = &doc->foreign.back();
            for (std::string& c : comments) block->push_back(std::move(c));
            block->push_back(raw);
        }
        comments.clear();
    }

    // A continuation goes on in the next line that is not blank (blank lines are never kept, so
    // the rewritten file joins the same lines), up to a section or a comment. False when it is
    // cut by a section, a comment or the end; the lines read stay for the caller.
    bool joinContinuation(std::string& line, std::vector<std::string>& raws) {
        while (continues(line)) {
            // The search for the next part reads ahead, so the place is saved. When the value is
            // cut, readLine must still see the section or comment that cut it.
            size_t save = pos;
            int saveNo = lineNo;
            std::string next, more;
            bool found = false;
            while (nextLine(&next)) {
                more = trimmed(next);
                if (!more.empty()) {
                    found = more[0] != '[' && more[0] != ';';
                    break;
                }
            }
            if (!found) {
                pos = save;
                lineNo = saveNo;
                return false;
            }
            // The backslash gives way to the next part: "hex:01,02,\" and "03" become
            // "hex:01,02,03". If that part ends in a backslash too, the loop goes on.
            line.pop_back();
            line += more;
            raws.push_back(next);
        }
        return true;
    }

    // A value line (with its continuations) into the current section; kept as read if it cannot be.
    void readValue(const std::string& raw, std::string line) {
        // Joining moves lineNo on, so the line where the value starts is remembered for the
        // report.
        int at = lineNo;
        std::vector<std::string> raws{raw};
        bool cut = !joinContinuation(line, raws);  // by a section, a comment or the end
        // A cut line still ends in its backslash, which parseValueLine refuses, so its raw lines
        // are kept below.
        const char* why = current ? parseValueLine(line, *current) : "a line outside any section";
        if (why) {
            note(at, why);
            // Cut lines go apart from the tail, because a tail line written after them would be
            // joined to them on the next read.
            std::vector<std::string>& s = cut && current ? current->unfinished : sink();
            for (std::string& r : raws) s.push_back(std::move(r));
        }
    }
};

// ---- Writing --------------------------------------------------------------------------------

std::string quote(const std::string& s) {
    // The counterpart of parseQuoted. Control characters have no escape here, so callers must keep
    // them out.
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// {1, 0xab} becomes "01,ab". The buffer just fits a comma, two digits and the terminator.
void appendHex(std::string& out, const std::vector<BYTE>& data) {
    char buf[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", data[i]);
        out += buf;
    }
}

void writeValue(std::string& out, const Value& v) {
    out += v.name.empty() ? std::string("@") : quote(v.name);
    out += '=';
    std::string text;
    // The quoted form drops the final zero because setString adds it again on reading. A string
    // without that zero, or with a control character inside, goes out as hex(1) so that its bytes
    // survive: "a", tab, "b" becomes hex(1):61,09,62,00.
    bool isString = v.type == REG_SZ && !v.data.empty() && v.data.back() == 0;
    if (isString) text.assign(v.data.begin(), v.data.end() - 1);
    if (isString && noControl(text)) {
        out += quote(text);
    } else if (v.type == REG_DWORD && v.data.size() == 4) {
        DWORD d;
        std::memcpy(&d, v.data.data(), 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        out += buf;
    } else if (v.type == REG_BINARY) {
        out += "hex:";
        appendHex(out, v.data);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        appendHex(out, v.data);
    }
    out += '\n';
}

void appendLines(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
}

// A key's section. A key with nothing of its own but subkeys needs none: its subkeys' sections
// create it again.
void writeSection(std::string& out, const Key& key, const std::string& path, bool isRoot) {
    bool own = !key.values.empty() || !key.lead.empty() || !key.tail.empty() || !key.unfinished.empty();
    // A key with neither content nor subkeys still needs its section, or it would be gone after
    // the next read. An empty root needs none, as the document always has it.
    if (!own && (isRoot || !key.children.empty())) return;
    // No blank line may come between these and the header, or the next read would give them to the
    // section before.
    appendLines(out, key.lead);
    out += '[';
    out += path;
    out += "]\n";
    // The default value comes first, the others in the order of their lowercase names.
    auto def = key.values.find("");
    if (def != key.values.end()) writeValue(out, def->second);
    for (const auto& [vname, value] : key.values)
        if (!vname.empty()) writeValue(out, value);
    appendLines(out, key.tail);
    // Last, so that no line of a later section of the same key comes to continue them.
    appendLines(out, key.unfinished);
    // This blank line keeps comments at the end of the section from being read as the lead of the
    // next one.
    out += '\n';
}

// Depth first in name order, with a stack of its own and one path that grows and shrinks.
void writeTree(std::string& out, const Key& root, const char* rootName) {
    std::string path = rootName;
    writeSection(out, root, path, true);
    struct Frame {
        const Key* key;
        std::map<std::string, std::unique_ptr<Key>>::const_iterator next;
        size_t pathLen;
    };
    std::vector<Frame> stack{{&root, root.children.begin(), path.size()}};
    while (!stack.empty()) {
        // `f` points into the stack and is invalid after the push_back below, so its iterator is
        // advanced before that.
        Frame& f = stack.back();
        if (f.next == f.key->children.end()) {
            stack.pop_back();
            continue;
        }
        const Key& child = *f.next->second;
        ++f.next;
        // Cuts off what an earlier sibling's subtree left: "HKEY_CURRENT_USER\A\B" goes back to 17
        // characters before "\C" is added.
        path.resize(f.pathLen);
        path += '\\';
        path += child.name;
        writeSection(out, child, path, false);
        stack.push_back({&child, child.children.begin(), path.size()});
    }
}

}  // namespace

void parseRegistry(const std::string& text, RegDocument* doc, ParseReport* report) {
    doc->clear();
    *report = {};
    Parser parser{text, doc, report};
    std::string raw;
    while (parser.nextLine(&raw)) parser.readLine(raw);
    // Comments at the very end have no later line to place them.
    parser.placeComments();
}

std::string writeRegistry(const RegDocument& doc) {
    std::string out = "REGEDIT4\n\n";
    // The blank line after the preamble stops its last comments from moving to the first section.
    if (!doc.preamble.empty()) {
        appendLines(out, doc.preamble);
        out += '\n';
    }
    for (int r = 0; r < kRootCount; ++r)
        if (persistentRoot(r)) writeTree(out, doc.roots[r], kRootNames[r]);
    // Foreign sections move behind the trees but keep their own order. Their headers are refused
    // again on the next read, so they are kept again.
    for (const auto& section : doc.foreign) {
        appendLines(out, section);
        out += '\n';
    }
    return out;
}

// Spelling counts: names that differ only in case make the trees different, as do changed comments
// or kept lines.
bool sameRegistry(const RegDocument& a, const RegDocument& b) {
    if (a.preamble != b.preamble || a.foreign != b.foreign) return false;
    auto sameValues = [](const Key& x, const Key& y) {
        if (x.values.size() != y.values.size()) return false;
        for (auto i = x.values.begin(), j = y.values.begin(); i != x.values.end(); ++i, ++j)
            if (i->first != j->first || i->second.name != j->second.name || i->second.type != j->second.type ||
                i->second.data != j->second.data)
                return false;
        return true;
    };
    // Pairs of keys wait in a list instead of on the call stack, so deep trees are no problem.
    std::vector<std::pair<const Key*, const Key*>> pending;
    for (int r = 0; r < kRootCount; ++r) pending.emplace_back(&a.roots[r], &b.roots[r]);
    while (!pending.empty()) {
        auto [x, y] = pending.back();
        pending.pop_back();
        if (x->name != y->name || x->lead != y->lead || x->tail != y->tail || x->unfinished != y->unfinished ||
            !sameValues(*x, *y) || x->children.size() != y->children.size())
            return false;
        // Both maps are sorted and were found equal in size, so they can be walked side by side
        // without `j` running past its end.
        for (auto i = x->children.begin(), j = y->children.begin(); i != x->children.end(); ++i, ++j) {
            if (i->first != j->first) return false;
            pending.emplace_back(i->second.get(), j->second.get());
        }
    }
    return true;
}

}  // namespace winapi_detail
