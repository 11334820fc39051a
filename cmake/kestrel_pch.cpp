// Anchor of the shared precompiled Qt header.
