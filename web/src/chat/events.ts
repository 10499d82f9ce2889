// Window events the chat views listen to (raised by the shell's page-wide keys).
export { focusChatSearchEvent } from '../shared/windowEvents';
