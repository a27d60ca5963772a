// How a browser test ends when what it needs is missing: skipped, with ctest's SKIP_RETURN_CODE
// and a message, on a developer's machine; a failure in CI (CI set), where it must run.

const SKIPPED = 77;

// `what` is missing; `remedy` installs it.
export function unavailable(what, remedy) {
  if (process.env.CI) {
    console.error(`${what}: the browser test cannot run, and in CI it must`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what} (${remedy})`);
  process.exit(SKIPPED);
}
