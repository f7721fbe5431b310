// A sandbox holding a set-up, linked, healthy install: the config, a stored
// token and an account file, so the host boots hidden to its dashboard,
// starts capture and the simulated daemon keeps status.json fresh (its
// default 5 s heartbeat), as on a member's machine all day. The baseline
// program reads the same status.json and config.json.
import { linkedSandbox } from '../../gui/tests/e2e/support/linked-install.js';

export function healthyInstall(prefix = 'qz-bench-') {
  return linkedSandbox(prefix);
}
