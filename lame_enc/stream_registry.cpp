#include "lame_enc/stream_registry.h"

StreamRegistry& StreamRegistry::Instance()
{
    // Never destroyed: a thread the host abandoned may still call in while the process
    // exits, and must not meet a destroyed lock.
    static StreamRegistry* registry = new StreamRegistry;
    return *registry;
}

HBE_STREAM StreamRegistry::Add(std::shared_ptr<Stream> stream)
{
    std::lock_guard guard(m_lock);
    const HBE_STREAM handle = m_next++;
    m_streams.emplace(handle, std::move(stream));
    return handle;
}

std::shared_ptr<Stream> StreamRegistry::Find(HBE_STREAM handle)
{
    std::lock_guard guard(m_lock);
    const auto it = m_streams.find(handle);
    return it == m_streams.end() ? nullptr : it->second;
}

void StreamRegistry::Release(HBE_STREAM handle)
{
    std::lock_guard guard(m_lock);
    m_streams.erase(handle);
    if (m_lastClosed == handle)
        m_lastClosed = 0;
}

void StreamRegistry::SetLastClosed(HBE_STREAM handle)
{
    std::lock_guard guard(m_lock);
    m_lastClosed = handle;
}

HBE_STREAM StreamRegistry::LastClosed()
{
    std::lock_guard guard(m_lock);
    return m_lastClosed;
}
