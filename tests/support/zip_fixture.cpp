/*
 * Builds a ZIP in memory: each part is compressed and written as local header, name and data,
 * while its central directory entry grows in a second string that follows the last part, before
 * the end record. One lambda writes the fields both headers share, so a false size appears in both
 * alike. Sizes and offsets are cut to 32 bits, name lengths and counts to 16.
 */
#include "support/zip_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>

namespace sorrel::testing {
namespace {

// Low byte first, as ZIP wants: 0x1234 is written as 34 12. put32 relies on this by sending its
// low half first.
void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Deflated {
  std::string bytes;
  std::uint32_t crc = 0;
};

Deflated deflated(const ZipPart& part) {
  z_stream stream{};
  // Negative window bits give a raw deflate stream without zlib's header and checksum, which is
  // the form a ZIP entry holds.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
  Deflated result;
  std::array<unsigned char, 1 << 16> out{};
  const std::vector<unsigned char> zero_block(1 << 20, 0);
  result.crc = crc32(0, reinterpret_cast<const Bytef*>(part.text.data()), static_cast<uInt>(part.text.size()));
  const auto feed = [&](const unsigned char* data, std::size_t size, int flush) {
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      deflate(&stream, flush);
      // A completely filled buffer means zlib may hold more output, so the loop goes on until a
      // call leaves room in it.
      result.bytes.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  feed(reinterpret_cast<const unsigned char*>(part.text.data()), part.text.size(), Z_NO_FLUSH);
  // The zeros go through in blocks of at most 1 MiB, so a huge entry never lies uncompressed in
  // memory: 2.5 MiB takes three rounds of 1, 1 and 0.5 MiB. The CRC is carried on from the text.
  for (std::size_t left = part.zeros; left > 0;) {
    const std::size_t size = std::min(left, zero_block.size());
    result.crc = crc32(result.crc, zero_block.data(), static_cast<uInt>(size));
    feed(zero_block.data(), size, Z_NO_FLUSH);
    left -= size;
  }
  // Ends the stream; before this call zlib may still be holding back data, and the final block is
  // not written.
  feed(nullptr, 0, Z_FINISH);
  deflateEnd(&stream);
  return result;
}

}  // namespace

std::string zip_of_parts(const std::vector<ZipPart>& parts) {
  std::string zip;
  std::string directory;
  for (const ZipPart& part : parts) {
    const Deflated data = deflated(part);
    // Only the uncompressed size can be false; the CRC and the compressed size stay those of the
    // real data.
    const auto size = part.declared_size.value_or(static_cast<std::uint32_t>(part.text.size() + part.zeros));
    const auto common = [&](std::string& out) {
      put16(out, 20);  // version needed
      put16(out, 0);   // flags
      put16(out, 8);   // deflate
      put16(out, 0);   // time
      put16(out, 0x5A21);
      put32(out, data.crc);
      put32(out, static_cast<std::uint32_t>(data.bytes.size()));
      put32(out, size);
      put16(out, static_cast<unsigned>(part.name.size()));
      put16(out, 0);  // extra
    };
    // Taken before the local header is written, because the directory entry must point at its
    // first byte; for the first part it is 0.
    const auto local_at = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x04034b50);
    common(zip);
    zip += part.name + data.bytes;
    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, local_at);
    directory += part.name;
  }
  const auto directory_at = static_cast<std::uint32_t>(zip.size());
  zip += directory;
  put32(zip, 0x06054b50);
  put16(zip, 0);
  put16(zip, 0);
  // The count is written twice, for this disk and for the whole archive, which are the same in a
  // ZIP of one disk.
  put16(zip, static_cast<unsigned>(parts.size()));
  put16(zip, static_cast<unsigned>(parts.size()));
  put32(zip, static_cast<std::uint32_t>(directory.size()));
  put32(zip, directory_at);
  put16(zip, 0);
  return zip;
}

}  // namespace sorrel::testing
