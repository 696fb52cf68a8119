import { Account, Client, Databases } from 'appwrite'
import { APPWRITE_ENDPOINT, APPWRITE_PROJECT_ID } from './settings'

/**
 * The one Appwrite client of the UI. It always uses the page's own fetch. In a window it asks the
 * server for a fallback session value ("X-Fallback-Cookies: 1"); once the server has issued one, the
 * client keeps it in local storage and sends it in that header instead, so the session does not
 * depend on cookies of the Appwrite server's domain.
 */
export const appwriteClient = new Client().setEndpoint(APPWRITE_ENDPOINT).setProject(APPWRITE_PROJECT_ID)

if (typeof window !== 'undefined') {
  appwriteClient.headers['X-Fallback-Cookies'] = '1'
}

export const appwriteAccount = new Account(appwriteClient)

export const appwriteDatabases = new Databases(appwriteClient)
