// The XML page's tolerant reader: tokens, the tree, the writer, the node clipboard and the
// attribute rows over any text.
#include "dataview/editors/XmlDecoder.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    for (bool wide : {false, true}) {
        TXmlDecoder decoder;
        decoder.LoadFromBytes(bytes, wide, wide ? 1 : 0);
        std::unique_ptr<TXmlNode> root = decoder.BuildTree();
        const QString written = TXmlDecoder::DocumentToXml(*root);
        TXmlDecoder again;
        again.SetText(written);
        std::unique_ptr<TXmlNode> reread = again.BuildTree();
        TXmlDecoder::DocumentToBytes(*reread, wide);
        if (!root->Children.empty()) {
            const QString clipboard = TXmlDecoder::NodesToClipboard(*root->Children.front());
            TXmlNode target;
            TXmlDecoder::PasteNodes(target, clipboard);
            TXmlDecoder::SplitAttributes(root->Children.front()->Attributes);
        }
    }
    return 0;
}
