// Fails with a sentence when the Node.js running it is older than the front-end tools accept:
// Vite 7 and its Svelte plugin need 20.19+, 22.12+ or 24+. Written so that any Node.js a Debian
// machine may have still runs it to the end.
const [major, minor] = process.versions.node.split('.').map(Number);
const ok = (major === 20 && minor >= 19) || (major === 22 && minor >= 12) || major >= 24;
if (!ok) {
  process.stderr.write(
    `The Node.js on PATH (${process.execPath}, v${process.versions.node}) is too old for the front-end tools, ` +
      "which need 20.19+, 22.12+ or 24+: run scripts/install-deps.sh, which installs the project's own " +
      'Node.js 22 into .toolchain/node.\n'
  );
  process.exit(1);
}
