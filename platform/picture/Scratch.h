#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace picture::detail {

// Reused pixel buffers of the calling thread, so a frame does not allocate (and fault in) megabytes.
class Scratch {
public:
    explicit Scratch(size_t count)
    {
        auto& free = pool();
        if (!free.empty()) {
            m_buffer = std::move(free.back());
            free.pop_back();
        }
        if (m_buffer.size() < count)
            m_buffer.resize(count);
    }
    ~Scratch()
    {
        auto& free = pool();
        if (free.size() < 8)
            free.push_back(std::move(m_buffer));
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    uint32_t* data() { return m_buffer.data(); }

private:
    static std::vector<std::vector<uint32_t>>& pool()
    {
        thread_local std::vector<std::vector<uint32_t>> buffers;
        return buffers;
    }
    std::vector<uint32_t> m_buffer;
};

} // namespace picture::detail
