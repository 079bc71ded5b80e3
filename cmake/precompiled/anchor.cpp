// Nothing of its own: the target exists to compile the shared precompiled headers.
