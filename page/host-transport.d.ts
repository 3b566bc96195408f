// Types of host-transport.js: the host's page API it stands on, and the
// transport it makes.
import type { GamepadTransport, MessageParameter } from "./gamepads.js";

/** The host's two page-side calls, under the names of its documentation. */
export interface HostPageApi {
  postMessage(component: string, id: string, asyncId: number, params: { type: string; value: MessageParameter }[]): void;
  onMessage(component: string, handler: (id: string, asyncId: number, params: { name: string; type: string; value: MessageParameter }[]) => void): void;
}
export function hostTransport(hostApi: HostPageApi): GamepadTransport;
