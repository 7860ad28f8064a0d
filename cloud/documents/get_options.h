#pragma once

namespace cloud {

// Where a read is answered from. This store has no separate client cache: every read goes to
// the store itself, which is what `Source::Server` asks for.
struct GetOptions {
    enum class Source { Default, Server, Cache };
    Source source = Source::Default;
};

using Source = GetOptions::Source;

} // namespace cloud
