#include "settings/core/XmlDocument.h"

#include <cwctype>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Characters that end an element or attribute name.
bool IsNameEnd(wchar_t c)
{
    switch (c) {
    case L' ':
    case L'\t':
    case L'\r':
    case L'\n':
    case L'>':
    case L'/':
    case L'=':
    case L'?':
    case L'<':
    case L'"':
    case L'\'': return true;
    default: return false;
    }
}

// Codes 65 and above except 91..96, plus the colon and the underscore.
bool IsNameStart(wchar_t c)
{
    if (c == L':' || c == L'_')
        return true;
    return c >= 65 && !(c >= 91 && c <= 96);
}

std::wstring Num(int value)
{
    return std::to_wstring(value);
}

bool SameChar(wchar_t a, wchar_t b, bool ignoreCase)
{
    if (a == b)
        return true;
    return ignoreCase && std::towlower(a) == std::towlower(b);
}

// Finds `what` (NUL-terminated) in text at or after `from`; npos when absent.
size_t FindText(const std::wstring& text, size_t from, const wchar_t* what)
{
    if (from > text.size())
        return std::wstring::npos;
    return text.find(what, from);
}

}  // namespace

XmlDocument::XmlDocument()
{
    Clear();
}

XmlDocument::~XmlDocument() = default;

void XmlDocument::Clear()
{
    blocks_.clear();
    capacity_ = 0;
    count_ = 0;
    const size_t wanted = text_.size() / 64 + 8;
    capacity_ = wanted > static_cast<size_t>(kMaxElements) + 1 ? kMaxElements + 1 : static_cast<int>(wanted);
    AddRecord();  // the document record
    ResetPositions();
}

XmlDocument::Record& XmlDocument::At(int index)
{
    return blocks_[static_cast<size_t>(index) / kBlockSize][static_cast<size_t>(index) % kBlockSize];
}

const XmlDocument::Record& XmlDocument::At(int index) const
{
    return blocks_[static_cast<size_t>(index) / kBlockSize][static_cast<size_t>(index) % kBlockSize];
}

const XmlDocument::Record* XmlDocument::GetRecord(int index) const
{
    if (index < 0 || index >= count_)
        return nullptr;
    return &At(index);
}

int XmlDocument::AddRecord()
{
    if (count_ > kMaxElements)
        return 0;  // the document record plus kMaxElements elements
    if (count_ >= capacity_) {
        int grown = capacity_ + capacity_ / 2;
        if (grown <= count_)
            grown = count_ + 1;
        if (grown > kMaxElements + 1)
            grown = kMaxElements + 1;
        capacity_ = grown;
    }
    const size_t block = static_cast<size_t>(count_) / kBlockSize;
    if (block >= blocks_.size())
        blocks_.emplace_back();
    std::vector<Record>& records = blocks_[block];
    if (records.capacity() == records.size()) {
        // Reserve up to the table's capacity within this block.
        size_t inBlock = static_cast<size_t>(capacity_) - block * kBlockSize;
        if (inBlock > static_cast<size_t>(kBlockSize))
            inBlock = kBlockSize;
        if (inBlock <= records.size())
            inBlock = records.size() + 1;
        records.reserve(inBlock);
    }
    records.emplace_back();
    return count_++;
}

void XmlDocument::AppendChild(int parent, int child)
{
    Record& p = At(parent);
    Record& c = At(child);
    c.parent = parent;
    c.nextSibling = 0;
    if (p.firstChild == 0) {
        p.firstChild = child;
        c.prevSibling = child;  // the first child holds the last one
        return;
    }
    Record& first = At(p.firstChild);
    const int last = first.prevSibling;
    At(last).nextSibling = child;
    c.prevSibling = last;
    first.prevSibling = child;
}

void XmlDocument::Fail(const std::wstring& message)
{
    if (error_.empty())
        error_ = message;
    At(0).flags |= DocumentIllFormed;
}

void XmlDocument::SetDocumentText(const std::wstring& text)
{
    text_ = text;
    error_.clear();
    Clear();
}

bool XmlDocument::IsWellFormed() const
{
    return (At(0).flags & DocumentIllFormed) == 0;
}

std::wstring XmlDocument::NameAt(int offset) const
{
    size_t end = static_cast<size_t>(offset);
    while (end < text_.size() && !IsNameEnd(text_[end]))
        ++end;
    return text_.substr(static_cast<size_t>(offset), end - static_cast<size_t>(offset));
}

bool XmlDocument::NameEquals(int index, const wchar_t* name) const
{
    if (!name)
        return true;
    size_t pos = static_cast<size_t>(At(index).start) + 1;
    size_t k = 0;
    for (; name[k]; ++k, ++pos) {
        if (pos >= text_.size() || IsNameEnd(text_[pos]))
            return false;
        if (!SameChar(text_[pos], name[k], ignoreCase_))
            return false;
    }
    return pos >= text_.size() || IsNameEnd(text_[pos]);
}

bool XmlDocument::Parse()
{
    error_.clear();
    Clear();
    const size_t n = text_.size();
    if (n == 0) {
        Fail(L"Empty document");
        return false;
    }
    if (n > kMaxTextLength) {
        Fail(L"Document too large");
        return false;
    }

    std::vector<int> open;  // open elements, innermost last
    size_t i = 0;
    bool stopped = false;
    while (i < n && !stopped) {
        if (text_[i] != L'<') {
            // Character data (or white space) up to the next bracket: no record.
            size_t next = text_.find(L'<', i);
            i = next == std::wstring::npos ? n : next;
            continue;
        }
        const int at = static_cast<int>(i);
        if (i + 1 >= n) {
            Fail(L"tag at offset " + Num(at) + L" unterminated");
            break;
        }
        const wchar_t c1 = text_[i + 1];
        if (IsNameStart(c1)) {
            // Start tag: up to the first '>' outside a quoted value.
            size_t j = i + 1;
            wchar_t quote = 0;
            for (; j < n; ++j) {
                const wchar_t c = text_[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == L'"' || c == L'\'') {
                    quote = c;
                } else if (c == L'>') {
                    break;
                }
            }
            if (j >= n) {
                Fail(L"Element tag at offset " + Num(at) + L" unterminated");
                break;
            }
            size_t nameEnd = i + 1;
            while (nameEnd < j && !IsNameEnd(text_[nameEnd]))
                ++nameEnd;
            bool empty = false;
            if (text_[j - 1] == L'/') {
                const size_t slash = j - 1;
                const wchar_t before = text_[slash - 1];
                empty = slash == nameEnd || IsBlank(before) || before == L'"' || before == L'\'';
            }
            const int depth = static_cast<int>(open.size()) + 1;
            if (depth > kMaxDepth) {
                Fail(L"Element nesting too deep at offset " + Num(at));
                stopped = true;
                break;
            }
            const int index = AddRecord();
            if (index == 0) {
                Fail(L"Too many elements at offset " + Num(at));
                stopped = true;
                break;
            }
            Record& r = At(index);
            r.start = at;
            r.tagLength = static_cast<int>(j + 1 - i);
            r.depth = depth;
            AppendChild(open.empty() ? 0 : open.back(), index);
            if (empty) {
                At(index).flags |= ElementEmpty;
                At(index).totalLength = At(index).tagLength;
            } else {
                open.push_back(index);
            }
            i = j + 1;
            continue;
        }
        if (c1 == L'/') {
            const size_t j = text_.find(L'>', i + 2);
            if (j == std::wstring::npos) {
                Fail(L"Element end tag at offset " + Num(at) + L" unterminated");
                break;
            }
            const std::wstring name = NameAt(at + 2);
            int match = -1;  // position in `open`
            for (int k = static_cast<int>(open.size()) - 1; k >= 0; --k) {
                if (NameEquals(open[static_cast<size_t>(k)], name.c_str())) {
                    match = k;
                    break;
                }
            }
            if (match < 0) {
                Fail(L"No start tag for end tag '" + name + L"' at offset " + Num(at));
            } else {
                if (match != static_cast<int>(open.size()) - 1) {
                    const int inner = open.back();
                    Fail(L"End tag '" + name + L"' at offset " + Num(at) + L" does not match start tag '" +
                         NameAt(At(inner).start + 1) + L"' at offset " + Num(At(inner).start));
                    while (static_cast<int>(open.size()) - 1 > match) {
                        Record& r = At(open.back());
                        r.flags |= ElementNotEnded;
                        r.totalLength = at - r.start;
                        open.pop_back();
                    }
                }
                Record& r = At(open.back());
                r.totalLength = static_cast<int>(j + 1) - r.start;
                open.pop_back();
            }
            i = j + 1;
            continue;
        }
        if (c1 == L'?') {
            const size_t j = FindText(text_, i + 2, L"?>");
            if (j == std::wstring::npos) {
                Fail(L"Processing instruction at offset " + Num(at) + L" unterminated");
                break;
            }
            i = j + 2;
            continue;
        }
        if (c1 == L'!') {
            if (i + 2 >= n) {
                Fail(L"tag at offset " + Num(at) + L" unterminated");
                break;
            }
            const wchar_t c2 = text_[i + 2];
            if (c2 == L'-') {
                if (i + 3 >= n) {
                    Fail(L"tag at offset " + Num(at) + L" unterminated");
                    break;
                }
                if (text_[i + 3] != L'-') {
                    Fail(L"Incorrect comment tag at offset " + Num(at));
                    i += 1;
                    continue;
                }
                const size_t j = FindText(text_, i + 4, L"-->");
                if (j == std::wstring::npos) {
                    Fail(L"Comment at offset " + Num(at) + L" unterminated");
                    break;
                }
                i = j + 3;
                continue;
            }
            if (c2 == L'[') {
                if (i + 3 >= n) {
                    Fail(L"tag at offset " + Num(at) + L" unterminated");
                    break;
                }
                if (text_[i + 3] != L'C') {
                    Fail(L"Incorrect tag at offset " + Num(at));
                    i += 1;
                    continue;
                }
                const size_t j = FindText(text_, i + 4, L"]]>");
                if (j == std::wstring::npos) {
                    Fail(L"CDATA Section at offset " + Num(at) + L" unterminated");
                    break;
                }
                i = j + 3;
                continue;
            }
            if (c2 == L'D') {
                // Document type declaration, with an optional internal subset in square
                // brackets. Its declarations are skipped, never acted upon.
                size_t j = i + 3;
                bool subset = false;
                bool ended = false;
                wchar_t quote = 0;
                while (j < n) {
                    const wchar_t c = text_[j];
                    if (quote) {
                        if (c == quote)
                            quote = 0;
                        ++j;
                    } else if (c == L'"' || c == L'\'') {
                        quote = c;
                        ++j;
                    } else if (!subset) {
                        if (c == L'[')
                            subset = true;
                        if (c == L'>') {
                            ended = true;
                            break;
                        }
                        ++j;
                    } else if (c == L']') {
                        subset = false;
                        ++j;
                    } else if (c == L'<' && j + 3 < n && text_.compare(j, 4, L"<!--") == 0) {
                        const size_t e = FindText(text_, j + 4, L"-->");
                        j = e == std::wstring::npos ? n : e + 3;
                    } else if (c == L'<' && j + 1 < n && text_[j + 1] == L'?') {
                        const size_t e = FindText(text_, j + 2, L"?>");
                        j = e == std::wstring::npos ? n : e + 2;
                    } else if (c == L'<' && j + 2 < n && text_[j + 1] == L'!' &&
                               (text_[j + 2] == L'E' || text_[j + 2] == L'A' || text_[j + 2] == L'N')) {
                        // <!ELEMENT, <!ATTLIST, <!ENTITY, <!NOTATION: to their '>' outside quotes.
                        size_t e = j + 3;
                        wchar_t q = 0;
                        for (; e < n; ++e) {
                            if (q) {
                                if (text_[e] == q)
                                    q = 0;
                            } else if (text_[e] == L'"' || text_[e] == L'\'') {
                                q = text_[e];
                            } else if (text_[e] == L'>') {
                                break;
                            }
                        }
                        j = e >= n ? n : e + 1;
                    } else {
                        ++j;
                    }
                }
                if (!ended) {
                    Fail(L"Doctype at offset " + Num(at) + L" unterminated");
                    break;
                }
                i = j + 1;
                continue;
            }
            Fail(L"Incorrect ! tag at offset " + Num(at));
            i += 1;
            continue;
        }
        Fail(L"Incorrect tag name character at offset " + Num(at));
        i += 1;
    }

    // Elements still open at the end of the text (or where parsing stopped).
    const int endOffset = static_cast<int>(i < n ? i : n);
    while (!open.empty()) {
        Record& r = At(open.back());
        Fail(L"Element '" + NameAt(r.start + 1) + L"' at offset " + Num(r.start) + L" not ended");
        r.flags |= ElementNotEnded;
        r.totalLength = endOffset - r.start;
        open.pop_back();
    }

    const int root = At(0).firstChild;
    if (root == 0) {
        Fail(L"No root element");
    } else if (At(root).nextSibling != 0) {
        Fail(L"Root element has sibling");
    }
    ResetPositions();
    return IsWellFormed() && root != 0 && At(root).nextSibling == 0;
}

void XmlDocument::ResetPositions()
{
    parent_ = 0;
    main_ = 0;
    child_ = 0;
    mainKind_ = NodeNone;
}

int XmlDocument::FindSibling(int first, const wchar_t* name) const
{
    for (int index = first; index != 0; index = At(index).nextSibling) {
        if (NameEquals(index, name))
            return index;
    }
    return 0;
}

bool XmlDocument::FindNextElement(const wchar_t* name)
{
    const int first = main_ != 0 ? At(main_).nextSibling : At(parent_).firstChild;
    const int found = FindSibling(first, name);
    if (found == 0)
        return false;
    main_ = found;
    mainKind_ = NodeElement;
    child_ = 0;
    return true;
}

bool XmlDocument::FindNextChild(const wchar_t* name)
{
    if (main_ == 0 && !FindNextElement(nullptr))
        return false;
    const int first = child_ != 0 ? At(child_).nextSibling : At(main_).firstChild;
    const int found = FindSibling(first, name);
    if (found == 0)
        return false;
    child_ = found;
    return true;
}

bool XmlDocument::EnterChild()
{
    if (mainKind_ != NodeElement || main_ == 0)
        return false;
    parent_ = main_;
    main_ = child_;
    mainKind_ = main_ != 0 ? NodeElement : NodeNone;
    child_ = 0;
    return true;
}

std::wstring XmlDocument::GetMainTagName() const
{
    return main_ != 0 ? NameAt(At(main_).start + 1) : std::wstring();
}

std::wstring XmlDocument::GetChildTagName() const
{
    return child_ != 0 ? NameAt(At(child_).start + 1) : std::wstring();
}

std::wstring XmlDocument::GetChildAttribute(const wchar_t* name) const
{
    if (child_ == 0 || !name)
        return std::wstring();
    const Record& r = At(child_);
    const size_t tagEnd = static_cast<size_t>(r.start) + static_cast<size_t>(r.tagLength);  // one past '>'
    const size_t end = tagEnd - 1;                                                          // the '>'
    size_t p = static_cast<size_t>(r.start) + 1;
    while (p < end && !IsNameEnd(text_[p]))
        ++p;  // the element name

    auto isAttrNameEnd = [](wchar_t c) { return c == L'=' || IsBlank(c) || c == L'>' || c == L'/' || c == L'?'; };
    while (p < end) {
        while (p < end && IsBlank(text_[p]))
            ++p;
        if (p >= end)
            break;
        const size_t nameStart = p;
        while (p < end && !isAttrNameEnd(text_[p]))
            ++p;
        const size_t nameEnd = p;
        if (nameEnd == nameStart) {
            ++p;  // a stray '=', '/' or '?': step over it
            continue;
        }
        size_t q = p;
        while (q < end && IsBlank(text_[q]))
            ++q;
        size_t valueStart = q, valueEnd = q;
        if (q < end && text_[q] == L'=') {
            ++q;
            while (q < end && IsBlank(text_[q]))
                ++q;
            if (q < end && (text_[q] == L'"' || text_[q] == L'\'')) {
                const wchar_t quote = text_[q];
                valueStart = q + 1;
                valueEnd = valueStart;
                while (valueEnd < end && text_[valueEnd] != quote)
                    ++valueEnd;
                p = valueEnd < end ? valueEnd + 1 : end;
            } else {
                valueStart = q;
                valueEnd = q;
                while (valueEnd < end && !IsBlank(text_[valueEnd]) && text_[valueEnd] != L'>')
                    ++valueEnd;
                p = valueEnd;
            }
        } else {
            p = nameEnd;  // an attribute without value
        }
        bool same = true;
        size_t k = 0;
        for (size_t pos = nameStart; pos < nameEnd; ++pos, ++k) {
            if (!name[k] || !SameChar(text_[pos], name[k], ignoreCase_)) {
                same = false;
                break;
            }
        }
        if (same && name[k] == 0)
            return DecodeValue(text_.data() + valueStart, valueEnd - valueStart);
    }
    return std::wstring();
}

std::wstring XmlDocument::DecodeValue(const wchar_t* value, size_t length)
{
    static const struct {
        const wchar_t* entity;
        size_t length;
        wchar_t ch;
    } kEntities[] = {
        {L"&lt;", 4, L'<'}, {L"&amp;", 5, L'&'}, {L"&gt;", 4, L'>'}, {L"&apos;", 6, L'\''}, {L"&quot;", 6, L'"'},
    };
    std::wstring out;
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        const wchar_t c = value[i];
        if (c != L'&') {
            out += c;
            ++i;
            continue;
        }
        bool done = false;
        for (const auto& e : kEntities) {
            if (i + e.length <= length && std::wstring::traits_type::compare(value + i, e.entity, e.length) == 0) {
                out += e.ch;
                i += e.length;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        if (i + 1 < length && value[i + 1] == L'#') {
            size_t p = i + 2;
            const bool hex = p < length && value[p] == L'x';
            if (hex)
                ++p;
            // The semicolon must lie at most seven characters after the digits begin.
            size_t q = p;
            while (q < length && q - p <= 7 && value[q] != L';')
                ++q;
            if (q < length && value[q] == L';' && q - p <= 7 && q > p) {
                uint32_t code = 0;
                bool digits = true;
                for (size_t k = p; k < q && digits; ++k) {
                    const wchar_t d = value[k];
                    if (d >= L'0' && d <= L'9') {
                        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(d - L'0');
                    } else if (hex && d >= L'a' && d <= L'f') {
                        code = code * 16 + static_cast<uint32_t>(d - L'a' + 10);
                    } else if (hex && d >= L'A' && d <= L'F') {
                        code = code * 16 + static_cast<uint32_t>(d - L'A' + 10);
                    } else {
                        digits = false;
                    }
                }
                // Code 0 and codes beyond Unicode stay as written.
                if (digits && code != 0 && code <= 0x10FFFF) {
                    if (code >= 0x10000) {
                        code -= 0x10000;
                        out += static_cast<wchar_t>(0xD800 + (code >> 10));
                        out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                    } else {
                        out += static_cast<wchar_t>(code);
                    }
                    i = q + 1;
                    continue;
                }
            }
        }
        out += c;  // any other ampersand stays as written
        ++i;
    }
    return out;
}
