#pragma once
// Base of the model records: the main thread edits them while the render and audio threads
// read them, so every field is read and written under the record's own small lock. Values
// are handed out as copies, so a reader never sees half of a write.
#include <mutex>
#include <utility>

class GuardedRecord {
public:
    GuardedRecord() = default;
    GuardedRecord(const GuardedRecord&) = delete;
    GuardedRecord& operator=(const GuardedRecord&) = delete;

protected:
    ~GuardedRecord() = default;

    template <class T>
    T read(const T& field) const
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return field;
    }

    template <class T, class U>
    void write(T& field, U&& value)
    {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        field = std::forward<U>(value);
    }

    std::mutex& recordMutex() const { return m_recordMutex; }

private:
    mutable std::mutex m_recordMutex;
};
