/*
 * Replaces the two text hooks of the data-access layer with lambdas that turn a server charset id
 * into a charset type and convert with it, or fall back to the layer's default conversion.
 */
#include "foundation/charsets/FIBCharsetHooks.h"

#include "foundation/charsets/EncoderStream.h"
#include "platform/fib/FibHooks.h"

namespace harlock {

void InstallFIBCharsetHooks(bool firebird)
{
    // Captures firebird by value because the hook is stored and runs after this function has
    // returned.
    FIBHooks().EncodeText = [firebird](int charsetId, const QString& text) {
        const TIBCharset charset = IBCharsetFromServerId(charsetId, firebird);
        if (charset == ibcsNONE || charset == ibcsOCTETS)
            return FIBDefaultEncodeText(charsetId, text);
        return EncodeText(text, IBCharsetToCharsetType(charset));
    };
    FIBHooks().DecodeText = [firebird](int charsetId, const QByteArray& bytes) {
        const TIBCharset charset = IBCharsetFromServerId(charsetId, firebird);
        if (charset == ibcsNONE || charset == ibcsOCTETS)
            return FIBDefaultDecodeText(charsetId, bytes);
        return DecodeText(bytes, IBCharsetToCharsetType(charset), false);
    };
}

} // namespace harlock
