#pragma once
// A small read-only XML reader for the update description.
//
// The document keeps its UTF-16 text unchanged and builds, in one pass, a table of the
// elements holding only offsets into the text (no text nodes, no copies of names or
// values). The caller walks the elements with three positions - parent, main and child
// - and reads attributes of the child position with the predefined entities and
// numeric character references decoded.
//
//   XmlDocument doc;
//   doc.SetDocumentText(text);
//   if (doc.Parse() && doc.FindNextChild(L"Header"))
//       type = doc.GetChildAttribute(L"UpdateType");
//
// The text comes from the network: the reader never resolves entities declared in a
// document type declaration (it has no access to files or URLs at all), and it refuses
// texts longer than kMaxTextLength characters, more than kMaxElements elements and
// elements nested deeper than kMaxDepth; such a document is ill-formed and parsing stops
// at the limit. Every step of the parse moves forward through the text, so it ends on
// any input.
#include <cstdint>
#include <string>
#include <vector>

class XmlDocument {
public:
    // Limits on untrusted input.
    static constexpr size_t kMaxTextLength = 8u * 1024u * 1024u;  // characters
    static constexpr int kMaxElements = 1 << 20;
    static constexpr int kMaxDepth = 256;     // the root element has depth 1
    static constexpr int kBlockSize = 65536;  // records per block of the element table

    enum NodeKind { NodeNone = 0, NodeElement = 1 };

    // Element record flags.
    enum : uint32_t {
        ElementEmpty = 0x01,      // written as <name ... />
        ElementNotEnded = 0x02,   // closed by an outer end tag or by the end of the text
        DocumentIllFormed = 0x04  // on the document record (index 0): a parse error was found
    };

    // One element (index 0 is the document itself). Offsets and lengths are in characters.
    struct Record {
        int start = 0;        // offset of the start tag's "<"
        int tagLength = 0;    // length of the start tag
        int totalLength = 0;  // up to the end of the end tag
        int depth = 0;
        uint32_t flags = 0;
        int parent = 0;
        int firstChild = 0;
        int nextSibling = 0;
        int prevSibling = 0;  // of a first child: the last child
    };

    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Replaces the text and empties the error text and the element table; Parse must follow.
    void SetDocumentText(const std::wstring& text);
    // Builds the element table. True when the document is well-formed and has exactly one
    // root element; otherwise GetError() holds the first problem found. Positions are reset.
    bool Parse();

    void ResetPositions();
    // Among the children of the parent position, the first element after the main
    // position (from the first child when there is none) named `name` (any element when
    // null); it becomes the main position and the child position is cleared.
    bool FindNextElement(const wchar_t* name = nullptr);
    // Without a main position, first FindNextElement() (which reaches the root); then
    // among the children of the main position, the first element after the child
    // position named `name` (any when null); it becomes the child position.
    bool FindNextChild(const wchar_t* name = nullptr);
    // Only with an element at the main position: main becomes parent, child becomes main.
    bool EnterChild();
    // The decoded value of the attribute of the child position's start tag; empty when
    // there is no child position or no such attribute.
    std::wstring GetChildAttribute(const wchar_t* name) const;

    // Names of the elements at the main and child positions (empty when none).
    std::wstring GetMainTagName() const;
    std::wstring GetChildTagName() const;
    NodeKind GetMainNodeKind() const { return mainKind_; }

    // Names compare case-sensitively unless this is switched on.
    void SetIgnoreCase(bool ignoreCase) { ignoreCase_ = ignoreCase; }

    // The first problem found by the last Parse (empty when none).
    const std::wstring& GetError() const { return error_; }
    bool IsWellFormed() const;
    // Number of element records (the document record not counted).
    int GetElementCount() const { return count_ - 1; }
    // Record i (0 the document); null outside the table.
    const Record* GetRecord(int index) const;
    // The value decoding used by GetChildAttribute, on its own.
    static std::wstring DecodeValue(const wchar_t* value, size_t length);

private:
    Record& At(int index);
    const Record& At(int index) const;
    int AddRecord();  // 0 when the table is full
    void AppendChild(int parent, int child);
    void Fail(const std::wstring& message);
    std::wstring NameAt(int offset) const;  // the name starting at offset
    bool NameEquals(int index, const wchar_t* name) const;
    int FindSibling(int first, const wchar_t* name) const;
    void Clear();

    std::wstring text_;
    std::wstring error_;
    std::vector<std::vector<Record>> blocks_;  // at most kBlockSize records each
    int capacity_ = 0;                         // records the table may hold before it grows
    int count_ = 0;                            // records in use, the document included
    int parent_ = 0;
    int main_ = 0;
    int child_ = 0;
    NodeKind mainKind_ = NodeNone;
    bool ignoreCase_ = false;
};
