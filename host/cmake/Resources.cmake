# Embedded files (the built interface document, the IPC script, icons) as GResources; filled in by the host.
set(CANTORA_RESOURCE_SOURCES "")
