// The program's decoder of the reader's records on arbitrary bytes: a reader that was
// taken over may send anything. The bytes are read as a stream of records, each header
// checked, each payload given to its type's decoder, the order checked as a conversion.
#include "protocol/records.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> rest(data, size);
    reader::ConversionOrder order;
    while (rest.size() >= reader::kHeaderBytes) {
        reader::RecordHeader header;
        if (!reader::DecodeHeader(rest.first(reader::kHeaderBytes), header))
            return 0;
        rest = rest.subspan(reader::kHeaderBytes);
        if (header.length > rest.size() || !order.Accept(header.type))
            return 0;
        const std::span<const uint8_t> payload = rest.first(header.length);
        rest = rest.subspan(header.length);
        reader::HelloRecord hello;
        reader::ProbeRecord probe;
        reader::TagRecord tags;
        reader::EndRecord end;
        reader::FailureCode code;
        uint32_t count = 0;
        uint32_t request = 0;
        switch (header.type) {
        case reader::RecordType::kHello: reader::DecodeHello(payload, hello); break;
        case reader::RecordType::kProbe: reader::DecodeProbe(payload, probe); break;
        case reader::RecordType::kTags: reader::DecodeTags(payload, tags); break;
        case reader::RecordType::kSamples: reader::SamplesInPayload(header.length, count); break;
        case reader::RecordType::kEnd: reader::DecodeEnd(payload, end); break;
        case reader::RecordType::kFailure: reader::DecodeFailure(payload, code); break;
        case reader::RecordType::kAnswer: reader::DecodeAnswer(payload, request); break;
        }
    }
    return 0;
}
