// Nothing of its own: the target only carries a shared precompiled header.
