// The one place the chat views reach the service facade and the native bridge.
export { backendApi } from '../api/backendApi';
export { openUrl } from '../native';
