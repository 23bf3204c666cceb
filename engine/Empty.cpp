// Intentionally empty: lets a library whose folder has no sources yet still be a target.
