# The direction of dependencies between the folders (tools/check_layers.sh): one grep, before any build.
tools/check_layers.sh || exit 1
