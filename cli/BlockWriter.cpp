#include "cli/BlockWriter.h"

#include <iostream>

CBlockWriter::CBlockWriter(std::ostream& out) : m_out(out) {
    if (&out == &std::cout) {
        // What went through the stream before comes first.
        std::cout.flush();
        m_pFile = stdout;
    }
    m_szBuffer.reserve(kBlockBytes + (kBlockBytes >> 2));
}

CBlockWriter::~CBlockWriter() {
    Flush();
    if (m_pFile) std::fflush(m_pFile);
}

void CBlockWriter::Flush() {
    if (m_szBuffer.empty()) return;
    if (m_pFile)
        std::fwrite(m_szBuffer.data(), 1, m_szBuffer.size(), m_pFile);
    else
        m_out.write(m_szBuffer.data(), static_cast<std::streamsize>(m_szBuffer.size()));
    m_szBuffer.clear();
}
