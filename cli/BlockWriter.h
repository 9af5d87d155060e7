#pragma once
// Output gathered in one large buffer and written in big blocks: a command printing millions of
// short fields spends its time on them, not on a stream call per line. Standard output is
// written with fwrite past the stream's machinery; any other stream (a test's) gets the blocks.

#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

class CBlockWriter {
  public:
    explicit CBlockWriter(std::ostream& out);
    ~CBlockWriter();
    CBlockWriter(const CBlockWriter&) = delete;
    CBlockWriter& operator=(const CBlockWriter&) = delete;

    // The buffer to append to; call Written() after appending a line or so.
    std::string& Buffer() { return m_szBuffer; }
    void Written() {
        if (m_szBuffer.size() >= kBlockBytes) Flush();
    }
    void Flush();

  private:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    std::ostream& m_out;
    std::FILE* m_pFile = nullptr;  // standard output, when m_out is std::cout
    std::string m_szBuffer;
};
