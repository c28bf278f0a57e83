// Three bare kind numbers: a case label, a getter's return and a comparison.
// Not counted: this comment's case 4:, the text "Kind == 5", sizes and named kinds.
int Classify(int v)
{
    switch (v) {
    case 2:
        return 7;
    case nkTable:
        return 8;
    }
    return 0;
}
int GetObjectKind() const { return 12; }
bool IsTable(const Node* n) { return n->Kind == 26 && sizeof(n) != 8 && n->Kind != nkView; }
const char* Text() { return "case 4: Kind == 5"; }
